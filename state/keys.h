// The game's two persistent integer keys and their values (the store reads an absent key as 0).
#pragma once

/// 1 once the first launch has written its keys.
inline constexpr const char* kFirstRunKey = "temp";
inline constexpr int kFirstRunDone = 1;

/// Whether level 3 (dress-up) is locked: the first launch writes 1, the rate-us popup's rate button 2.
inline constexpr const char* kLockLevelKey = "chack_lock_level";
inline constexpr int kLevelLocked = 1;
inline constexpr int kLevelUnlocked = 2;
