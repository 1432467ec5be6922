// A file type of a file dialog: a display name and its extensions.
#pragma once

#include <string>
#include <vector>

namespace nuv::ulix {

class FileType {
 public:
  FileType() = default;
  FileType(std::string name, std::vector<std::string> extensions)
      : _name(std::move(name)), _extensions(std::move(extensions)) {}
  virtual ~FileType() = default;

  const std::string& get_name() const { return _name; }
  const std::vector<std::string>& get_extensions() const { return _extensions; }

  // Whether the UTF-8 file name ends with "." and one of the extensions,
  // without regard to case.
  bool matches(const std::string& file_name) const;
  static bool matches_any(const std::vector<FileType>& types, const std::string& file_name);

 private:
  std::string _name;
  std::vector<std::string> _extensions;
};

}  // namespace nuv::ulix
