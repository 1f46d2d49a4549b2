// Where assets are read from and where the game may write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
public:
    static Files& instance();
    void set_resource_root(std::string dir) { resources_ = std::move(dir); }
    const std::string& resource_root() const { return resources_; }
    /// The folder for the store and saved pictures; created when missing.
    void set_writable_dir(std::string dir);
    const std::string& writable_dir() const { return writable_; }
    /// Full path of an asset named as the game names it ("fonts/Marker Felt.ttf"); the name is
    /// taken relative to the resource root and may not climb out of it (empty result then).
    std::string resource_path(const std::string& name) const;
    std::string writable_path(const std::string& name) const;
    /// The regular files directly in the resource folder ending in `extension` (".png"), by name.
    std::vector<std::string> resource_files(std::string_view extension) const;

private:
    std::string resources_ = "resources";
    std::string writable_ = ".";
};

}  // namespace eng
