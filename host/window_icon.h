// The window's icon: host/desktop/icons/vantaris-128.png, built into the program (window_icon.cpp is
// generated from it by host/CMakeLists.txt), so the window has it wherever the program runs from.
#pragma once

#include <cstdint>
#include <span>

namespace host {

std::span<const uint8_t> window_icon_png();

}  // namespace host
