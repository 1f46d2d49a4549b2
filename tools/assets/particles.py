"""Particle lists in the particle-designer property-list format, each with its
own white texture (the emitter colours tint it)."""
import math
import os

import catalog
import draw

GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771

NORMAL = (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)


# ------------------------------------------------------------------ textures


def tex_glow(ctx, w, h):
    ctx.set_source(
        draw.radial(ctx, w / 2, h / 2, w / 2, [(0, (1, 1, 1, 1)), (0.35, (1, 1, 1, 0.8)), (1, (1, 1, 1, 0))])
    )
    ctx.paint()


def tex_ring(ctx, w, h):
    ctx.set_source(
        draw.radial(
            ctx,
            w / 2,
            h / 2,
            w / 2,
            [
                (0, (1, 1, 1, 0)),
                (0.45, (1, 1, 1, 0.15)),
                (0.7, (1, 1, 1, 1)),
                (0.85, (1, 1, 1, 0.6)),
                (1, (1, 1, 1, 0)),
            ],
        )
    )
    ctx.paint()


def tex_star(ctx, w, h):
    ctx.set_source(draw.radial(ctx, w / 2, h / 2, w / 2, [(0, (1, 1, 1, 0.5)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    draw.star_path(ctx, w / 2, h / 2, w * 0.46, w * 0.2)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def tex_sparkle(ctx, w, h):
    ctx.set_source(
        draw.radial(
            ctx, w / 2, h / 2, w / 2, [(0, (1, 1, 1, 0.9)), (0.25, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0))]
        )
    )
    ctx.paint()
    draw.star_path(ctx, w / 2, h / 2, w * 0.5, w * 0.08, points=4)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def tex_heart(ctx, w, h):
    draw.heart_path(ctx, w / 2, h / 2 + 2, w * 0.42)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def tex_confetti(ctx, w, h):
    draw.flower_path(ctx, w / 2, h / 2, w * 0.48)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def tex_drop(ctx, w, h):
    ctx.move_to(w / 2, h * 0.08)
    ctx.curve_to(w * 0.75, h * 0.45, w * 0.85, h * 0.6, w * 0.8, h * 0.7)
    ctx.arc(w / 2, h * 0.68, w * 0.3, 0, math.pi)
    ctx.curve_to(w * 0.15, h * 0.6, w * 0.25, h * 0.45, w / 2, h * 0.08)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill()


def tex_puff(ctx, w, h):
    for x, y, r in ((0.5, 0.55, 0.3), (0.35, 0.45, 0.22), (0.65, 0.42, 0.24), (0.5, 0.32, 0.2)):
        ctx.set_source(draw.radial(ctx, w * x, h * y, w * r, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
        draw.circle(ctx, w * x, h * y, w * r)
        ctx.fill()


# ------------------------------------------------------------------ emitters


def emitter(**kw):
    """Defaults of a gravity emitter; kw overrides any key."""
    d = {
        "maxParticles": 100,
        "duration": -1.0,
        "particleLifespan": 1.0,
        "particleLifespanVariance": 0.2,
        "emitterType": 0,
        "angle": 90.0,
        "angleVariance": 180.0,
        "speed": 100.0,
        "speedVariance": 20.0,
        "gravityx": 0.0,
        "gravityy": 0.0,
        "sourcePositionx": 0.0,
        "sourcePositiony": 0.0,
        "sourcePositionVariancex": 0.0,
        "sourcePositionVariancey": 0.0,
        "startParticleSize": 32.0,
        "startParticleSizeVariance": 8.0,
        "finishParticleSize": 8.0,
        "finishParticleSizeVariance": 4.0,
        "startColorRed": 1.0,
        "startColorGreen": 1.0,
        "startColorBlue": 1.0,
        "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0,
        "startColorVarianceGreen": 0.0,
        "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0,
        "finishColorGreen": 1.0,
        "finishColorBlue": 1.0,
        "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0,
        "finishColorVarianceGreen": 0.0,
        "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "rotationStart": 0.0,
        "rotationStartVariance": 0.0,
        "rotationEnd": 0.0,
        "rotationEndVariance": 0.0,
        "blendFuncSource": NORMAL[0],
        "blendFuncDestination": NORMAL[1],
        "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0,
        "tangentialAccelVariance": 0.0,
        "maxRadius": 0.0,
        "maxRadiusVariance": 0.0,
        "minRadius": 0.0,
        "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0,
    }
    blend = kw.pop("blend", None)
    if blend:
        d["blendFuncSource"], d["blendFuncDestination"] = blend
    for key in ("start", "finish"):
        col = kw.pop(key, None)
        if col:
            pre = key + "Color"
            d[pre + "Red"], d[pre + "Green"], d[pre + "Blue"], d[pre + "Alpha"] = col
        var = kw.pop(key + "_var", None)
        if var:
            pre = key + "ColorVariance"
            d[pre + "Red"], d[pre + "Green"], d[pre + "Blue"], d[pre + "Alpha"] = var
    d.update(kw)
    return d


def burst(count, life, duration, start_radius, end_radius, **kw):
    """A one-off burst that flies outwards from a ring round its centre, so
    what sits at the centre (the item just applied, the face) stays in view.
    `count` particles are born over `duration` seconds and live `life`; the
    engine emits maxParticles / lifespan a second, so the pool is sized
    for exactly `count`.  Normally blended: the colours stay colours."""
    return emitter(
        maxParticles=int(round(count * life / duration)),
        duration=duration,
        particleLifespan=life,
        particleLifespanVariance=life * 0.15,
        emitterType=1,
        angle=0,
        angleVariance=180,
        maxRadius=start_radius,
        maxRadiusVariance=start_radius * 0.12,
        minRadius=end_radius,
        minRadiusVariance=end_radius * 0.12,
        blend=NORMAL,
        **kw,
    )


# name: (texture painter, emitter).  Bursts have a short duration; the
# effects that travel with a spa tool run until the game parks them.
EFFECTS = {
    # level-1 tile: pink and lilac rings flying out from the finger
    "ExplodingRing.plist": (
        tex_ring,
        burst(
            36,
            0.8,
            0.15,
            30,
            300,
            startParticleSize=40,
            startParticleSizeVariance=8,
            finishParticleSize=16,
            start=(1.0, 0.35, 0.7, 1.0),
            start_var=(0, 0.15, 0.2, 0),
            finish=(0.6, 0.3, 0.95, 0.0),
        ),
    ),
    # praise and level-2 tile: flower confetti of every colour, out past the girl
    "dress.plist": (
        tex_confetti,
        burst(
            40,
            1.1,
            0.2,
            200,
            420,
            startParticleSize=30,
            startParticleSizeVariance=8,
            finishParticleSize=20,
            rotatePerSecond=25,
            rotatePerSecondVariance=15,
            rotationStart=0,
            rotationStartVariance=180,
            rotationEnd=360,
            rotationEndVariance=180,
            start=(0.85, 0.5, 0.6, 1.0),
            start_var=(0.15, 0.45, 0.4, 0.0),
            finish=(1.0, 0.7, 0.85, 0.0),
        ),
    ),
    # level-3/4 tiles and the photo background change (over the girl's middle):
    # blue stars from a ring past her waist
    "Complete_Star_Blue_Particle.plist": (
        tex_star,
        burst(
            36,
            0.9,
            0.2,
            130,
            380,
            startParticleSize=36,
            startParticleSizeVariance=10,
            finishParticleSize=14,
            rotationStart=0,
            rotationStartVariance=180,
            rotationEnd=180,
            rotationEndVariance=90,
            start=(0.2, 0.55, 1.0, 1.0),
            start_var=(0.1, 0.15, 0, 0),
            finish=(0.55, 0.8, 1.0, 0.0),
        ),
    ),
    # spa step done: golden sparkles swirling out round the face
    "attrection_star.plist": (
        tex_sparkle,
        burst(
            40,
            1.1,
            0.35,
            210,
            430,
            startParticleSize=40,
            startParticleSizeVariance=10,
            finishParticleSize=10,
            rotatePerSecond=40,
            rotatePerSecondVariance=10,
            rotationStart=0,
            rotationStartVariance=90,
            rotationEnd=180,
            start=(1.0, 0.75, 0.1, 1.0),
            start_var=(0, 0.1, 0.1, 0),
            finish=(1.0, 0.45, 0.7, 0.0),
        ),
    ),
    # praise: pink and red hearts flying out round the girl
    "like.plist": (
        tex_heart,
        burst(
            36,
            1.2,
            0.25,
            200,
            400,
            startParticleSize=34,
            startParticleSizeVariance=8,
            finishParticleSize=22,
            rotationStart=0,
            rotationStartVariance=25,
            rotationEnd=0,
            rotationEndVariance=25,
            start=(0.95, 0.25, 0.5, 1.0),
            start_var=(0.05, 0.15, 0.2, 0),
            finish=(1.0, 0.5, 0.75, 0.0),
        ),
    ),
    # praise: golden and orange stars flashing out round the girl
    "ToolCompleteParticle.plist": (
        tex_sparkle,
        burst(
            40,
            0.9,
            0.2,
            200,
            410,
            startParticleSize=38,
            startParticleSizeVariance=10,
            finishParticleSize=12,
            rotationStart=0,
            rotationStartVariance=45,
            rotationEnd=90,
            rotationEndVariance=45,
            start=(1.0, 0.7, 0.1, 1.0),
            start_var=(0, 0.15, 0.1, 0),
            finish=(1.0, 0.4, 0.3, 0.0),
        ),
    ),
    # shower spray, down and to the left from the shower head; runs until parked
    "shower_particle.plist": (
        tex_drop,
        emitter(
            maxParticles=160,
            duration=-1,
            particleLifespan=0.55,
            particleLifespanVariance=0.1,
            angle=215,
            angleVariance=12,
            speed=420,
            speedVariance=60,
            gravityy=-500,
            sourcePositionVariancex=10,
            sourcePositionVariancey=10,
            startParticleSize=16,
            startParticleSizeVariance=5,
            finishParticleSize=10,
            rotationStart=-35,
            rotationEnd=-35,
            start=(0.75, 0.9, 1.0, 0.9),
            start_var=(0.1, 0.05, 0, 0.1),
            finish=(0.6, 0.85, 1.0, 0.0),
            blend=NORMAL,
        ),
    ),
    # steamer: soft white puffs rising; runs until parked
    "steam.plist": (
        tex_puff,
        emitter(
            maxParticles=70,
            duration=-1,
            particleLifespan=1.6,
            particleLifespanVariance=0.4,
            angle=90,
            angleVariance=14,
            speed=95,
            speedVariance=25,
            gravityy=20,
            sourcePositionVariancex=14,
            sourcePositionVariancey=4,
            startParticleSize=50,
            startParticleSizeVariance=14,
            finishParticleSize=140,
            finishParticleSizeVariance=30,
            rotationStart=0,
            rotationStartVariance=180,
            rotationEnd=90,
            rotationEndVariance=90,
            start=(1, 1, 1, 0.65),
            finish=(1, 1, 1, 0.0),
            blend=NORMAL,
        ),
    ),
    # face lotion: twinkling stars of every colour around the applier; runs until parked
    "multicolor_shine_star copy.plist": (
        tex_sparkle,
        emitter(
            maxParticles=60,
            duration=-1,
            particleLifespan=0.9,
            particleLifespanVariance=0.3,
            speed=45,
            speedVariance=20,
            sourcePositionVariancex=36,
            sourcePositionVariancey=36,
            startParticleSize=42,
            startParticleSizeVariance=14,
            finishParticleSize=2,
            rotationStart=0,
            rotationStartVariance=45,
            rotationEnd=90,
            rotationEndVariance=45,
            start=(0.6, 0.6, 0.6, 1.0),
            start_var=(0.4, 0.4, 0.4, 0.0),
            finish=(1.0, 1.0, 1.0, 0.0),
            blend=NORMAL,
        ),
    ),
    # tweezers: a small puff where a stray hair was plucked.  The game keeps
    # every one of these for the rest of the scene, so each is a short burst
    # that costs nothing once it has finished.
    "eyebrow.plist": (
        tex_puff,
        emitter(
            maxParticles=60,
            duration=0.3,
            particleLifespan=0.8,
            particleLifespanVariance=0.2,
            speed=70,
            speedVariance=30,
            gravityy=40,
            startParticleSize=22,
            startParticleSizeVariance=6,
            finishParticleSize=44,
            start=(1.0, 0.85, 0.9, 0.8),
            finish=(1.0, 1.0, 1.0, 0.0),
            blend=NORMAL,
        ),
    ),
}

TEXTURE_SIZE = 64
INT_KEYS = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"}


def plist_xml(values, texture):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
    ]
    items = dict(values)
    items["textureFileName"] = texture
    for key in sorted(items):
        v = items[key]
        lines.append("\t<key>%s</key>" % key)
        if isinstance(v, str):
            lines.append("\t<string>%s</string>" % v)
        elif key in INT_KEYS:
            lines.append("\t<integer>%d</integer>" % v)
        else:
            lines.append("\t<real>%s</real>" % repr(float(v)))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def build_all(out):
    for name in catalog.PARTICLES:
        painter, values = EFFECTS[name]
        tex = catalog.particle_texture(name)
        draw.render(TEXTURE_SIZE, TEXTURE_SIZE, painter).save(
            os.path.join(out, tex), format="PNG", optimize=True
        )
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(plist_xml(values, tex))


def texture_preview(name):
    painter, values = EFFECTS[name]
    return draw.render(TEXTURE_SIZE, TEXTURE_SIZE, painter), values
