"""Every asset file the game loads, by its exact name.

This list is the generator's source of truth: generate.py must produce a file
for every entry, and check_assets.py verifies the committed resources/ folder
against it.  The odd spellings ("Penal", "Braclate", "Neckless", "Loding",
"Twizzer", "Stemer", "Cuce", the trailing space in "Face Mask Cream .png", the
apostrophes) are the names the game code uses and must stay as they are.
"""

# Image families numbered 1..10 in place of "%d".
ITEM_PATTERNS = [
    # makeup portrait (level 2)
    "Lence %d_Penal.png",
    "Lence %d_Use.png",
    "Hair %d_Penal.png",
    "makeupHair %d_Use.png",
    "Eye Lash %d_Penal.png",
    "Eye Lash %d_Use.png",
    "Eye Shadow %d_Penal.png",
    "Eye Shadow %d_Use.png",
    "Lip %d_Penal.png",
    "Lips %d_Use.png",
    "Blusher %d_Penal.png",
    "Blusher %d_Use.png",
    "Earing %d_Penal.png",
    "Earing %d_Use.png",
    "neckless_panel_%d.png",
    "Neckless %d_Use.png",
    # dress-up figure (levels 3 and 4)
    "Hair-%d_Use.png",
    "Dress %d_Penal.png",
    "Dress %d_Use.png",
    "Earing-%d_Use.png",
    "Neckless-%d_Use.png",
    "Braclate %d_Penal.png",
    "Braclate %d_Use.png",
    "Shoe_panel_%d.png",
    "Shoe %d_use.png",
]

# Numbered sequences whose range is not 1..10.
SEQUENCES = {
    "Background-%d.png": range(1, 6),
    "Bird-%d.png": range(1, 6),
    "Loading-%d.png": range(1, 5),
    "Level-%d.png": range(1, 5),
    "Cloud-%d.png": range(1, 4),
    "Tree-%d.png": range(1, 4),
    "Character-%d.png": range(1, 3),
    "boy%d.png": range(1, 11),
    "girl%d.png": range(1, 11),
}

SINGLE_IMAGES = [
    # loading screen
    "Loading_Background.png",
    "Loding_Vurez_Title.png",
    # main menu, description, settings panels
    "main_bg.png",
    "Title_Vantaris-vurez.png",
    "Play-Button.png",
    "Description_board.png",
    "video_ads_button.png",
    "Description.png",
    "FaceBook_sharing.png",
    "Twitter_sharing.png",
    "Setting-Button.png",
    "Rate-Us.png",
    "Menu-Button.png",
    "Sound-On.png",
    "Sound-Off.png",
    "main_Share-Button.png",
    "More.png",
    "Setting_close.png",
    # level selection and rate-us popup
    "level_Background.png",
    "Level_lock.png",
    "Home-Button.png",
    "Level-Next.png",
    "Level-Previous.png",
    "rate_popup.png",
    "rate_title.png",
    "rateus_button.png",
    "cancel.png",
    # spa close-up
    "spa_I Pad Size.png",
    "Eye White part.png",
    "Left Eye Balla.png",
    "Right Eye Ball.png",
    "spa_character.png",
    "Towel.png",
    "Lips.png",
    "Penal.png",
    "Face-Dirty-Mask.png",
    "Hair-1_Left-Eye-Brow'.png",
    "Hair-2_Left-Eye-Brow.png",
    "hair-3_Left-Eye-Brow.png",
    "Hair-1_Right-Wyw-Brow.png",
    "Hair-2_Right-Eye-Brow.png",
    "Hair-3_Right-Eye-Brow.png",
    "Pimple-Dots'.png",
    "Pimple.png",
    "Left Eye Dark part.png",
    "Right Eye Dark Part.png",
    "down_panal_next_button.png",
    "down_panal_back_button.png",
    "Face Mask.png",
    "Cream 2 Face mask.png",
    "1471709227_Star Red.png",
    "Water_Drop.png",
    "LEft Cuce Use.png",
    "Right Cuce Use.png",
    # spa tools: hands and strip icons
    "Cream Applier.png",
    "Cream 2 Applier.png",
    "Shower.png",
    "Towel Use.png",
    "Eye Dark Part Remover.png",
    "Pimple Dot remover.png",
    "Pimple Remover_Use.png",
    "Twizzer_use.png",
    "Stemer.png",
    "Applier.png",
    "Face Mask Cream .png",
    "Towle penal.png",
    "Cream 2.png",
    "Plate.png",
    "Cuce 1 Plate.png",
    "Cuce 2 Plate.png",
    "Pimple Remover Penal.png",
    "Twizzer.png",
    "Face Lotion Penal.png",
    # makeup portrait
    "makeup_I-Pad-Size.png",
    "Eye-White-Part.png",
    "Eye-Ball.png",
    "makeup_Character.png",
    "Bottom-Penall.png",
    "Lence-Tool-Penal.png",
    "Eye-Lash-Tool-Penal.png",
    "Eye-Shadow-Tool.png",
    "Comb-Tool-penal.png",
    "Lipstick-Penal.png",
    "Blusher-Tool-Penal.png",
    "Earing-Tool-Penal.png",
    "Neckless-Tool-Penal.png",
    "Side-Penal.png",
    "dress_up_next_button.png",
    "dress_up_back_button.png",
    # dress-up figure and photo view
    "Dress_I Pad Size.png",
    "dress_Character.png",
    "Eye-Shadow-8_Use.png",
    "dress_Eye-White-Part.png",
    "Eye-Lash-1_Use.png",
    "Blusher-1_Use.png",
    "Left-Eye-Ball.png",
    "Right-Eye-Ball.png",
    "Lips-1_Use.png",
    "Dress button.png",
    "Earing Button.png",
    "Hair Button.png",
    "Neckless button.png",
    "Braclate Button.png",
    "Shoe_Buttoon.png",
    "Next.png",
    "Camera-Button.png",
    "Bg-Change-Button.png",
    "IPhone_6S_Rose_Gold.png",
    "black_bg.png",
]

PARTICLES = [
    "ExplodingRing.plist",
    "dress.plist",
    "Complete_Star_Blue_Particle.plist",
    "attrection_star.plist",
    "like.plist",
    "ToolCompleteParticle.plist",
    "shower_particle.plist",
    "steam.plist",
    "multicolor_shine_star copy.plist",
    "eyebrow.plist",
]

SOUNDS = [
    "Duskfair.mp3",
    "click.mp3",
    "play_btn.mp3",
    "tap_sound.mp3",
    "level_viewtap.mp3",
    "texture_change.mp3",
    "Particle_sound.mp3",
    "Cream_playing.mp3",
    "shower.mp3",
    "towel_playing.mp3",
    "steam_playing.mp3",
    "ohwow.mp3",
    "cool.mp3",
    "nice1.mp3",
    "pretty.mp3",
    "Perfect.mp3",
    "well_done.mp3",
    "camera_Click.wav",
]

FONTS = ["fonts/Marker Felt.ttf"]


def particle_texture(plist_name):
    """The texture file that a particle list names, next to the list."""
    return plist_name[: -len(".plist")] + "_tex.png"


def expand(pattern, numbers=range(1, 11)):
    return [pattern.replace("%d", str(n)) for n in numbers]


def image_names():
    names = []
    for pattern in ITEM_PATTERNS:
        names += expand(pattern)
    for pattern, numbers in SEQUENCES.items():
        names += expand(pattern, numbers)
    names += SINGLE_IMAGES
    return names


def all_names():
    """Every file the game may ask for, relative to resources/."""
    names = image_names() + PARTICLES + SOUNDS + FONTS
    names += [particle_texture(p) for p in PARTICLES]
    return names


if __name__ == "__main__":
    for name in all_names():
        print(name)
