#pragma once

#include <string>
#include <vector>

namespace virelo::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes (write permission given back first, so that a
// test that took it away leaves nothing behind).
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return file(name); }
    // The names of the files in the folder, sorted.
    std::vector<std::string> names() const;

  private:
    std::string path_;
};

}  // namespace virelo::testing
