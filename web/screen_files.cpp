// What the browser build packs its resources by, from the game's own table of screens: for each screen
// its --start name, its class, every image it names (what it shows when built, later and its settings
// panel) and the screens one tap leads to; the first screen; and the music of the launch. Printed as
// JSON for web/site.py, which makes one pack per screen along these routes.
//
//     node screen_files.js > screens.json
#include <cstdio>
#include <string_view>

#include "app/application.h"
#include "app/screens.h"

namespace {

void quoted(std::string_view s) {
    std::putchar('"');
    for (char c : s) {
        if (c == '"' || c == '\\') std::putchar('\\');
        if (static_cast<unsigned char>(c) < 0x20)
            std::printf("\\u%04x", c);
        else
            std::putchar(c);
    }
    std::putchar('"');
}

}  // namespace

int main() {
    std::printf("{\"first\": ");
    quoted(screen_table().front().start_name);
    std::printf(",\n \"music\": ");
    quoted(kGameMusic);
    std::printf(",\n \"screens\": [");
    const char* row = "\n";
    for (const ScreenEntry& e : screen_table()) {
        std::printf("%s  {\"start\": ", row);
        quoted(e.start_name);
        std::printf(", \"class\": ");
        quoted(e.class_name);
        std::printf(",\n   \"images\": [");
        const char* sep = "";
        for (const std::string& name : screen_images(e)) {
            std::printf("%s", sep);
            quoted(name);
            sep = ", ";
        }
        std::printf("],\n   \"next\": [");
        sep = "";
        for (ScreenRoute route : e.next)
            if (const ScreenEntry* to = screen_of_route(route)) {
                std::printf("%s", sep);
                quoted(to->start_name);
                sep = ", ";
            }
        std::printf("]}");
        row = ",\n";
    }
    std::printf("\n]}\n");
    return 0;
}
