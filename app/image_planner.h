// The image planner of the screen table: installed into the scaffold at launch, it keeps the images
// of the running screen and of the screens it can lead to decoded ahead, and lets the others go.
#pragma once

/// Installs the planner as the scaffold's screen_image_planner() (install_screen_routes does it).
void install_image_planner();
/// Asks for the planned images again: those that could not be decoded ahead because their files were
/// not there yet (the browser's packs, mounted while the game runs) are queued again.
void replan_images();
