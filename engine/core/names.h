// Maps keyed by asset name that are looked up with whatever the caller holds (a literal, a view, a
// string), so a lookup never builds a string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/pool.h"

namespace eng {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, NameEqual>;

/// The same on the recycling pool, nodes and keys, for maps that grow while the game runs.
template <class V>
using PoolNameMap =
    std::unordered_map<PoolString, V, NameHash, NameEqual, PoolAllocator<std::pair<const PoolString, V>>>;

}  // namespace eng
