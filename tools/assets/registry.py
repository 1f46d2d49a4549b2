"""Maps each image name to the function that draws it."""

BUILDERS = {}


def image(*names):
    """Decorator: the function draws the named image(s); it gets the name."""

    def wrap(fn):
        for n in names:
            if n in BUILDERS:
                raise ValueError("two builders for " + n)
            BUILDERS[n] = fn
        return fn

    return wrap


def register(name, fn):
    if name in BUILDERS:
        raise ValueError("two builders for " + name)
    BUILDERS[name] = fn
