#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sketchloom/FileWrapper.h"

namespace sketchloom {

// Writes export output into a folder without ever replacing what is there.
// A taken name is numbered like the desktop does it: "logo.svg", "logo 2.svg",
// "logo 3.svg"; "Logo.imageset" becomes "Logo 2.imageset".
class UniqueFileWriter {
 public:
  struct Outcome {
    std::optional<std::filesystem::path> written;  // where the output now lies
    std::string error;                             // why not, when nothing was written
  };

  // The first free name for `fileName` in `folder` at this moment.
  static std::filesystem::path uniquePath(const std::filesystem::path& folder,
                                          const std::string& fileName);

  // Writes the wrapper in full under a hidden temporary name in the folder,
  // then moves it to the first free name with a move that refuses to replace,
  // so a name taken meanwhile by anyone is skipped, never overwritten, and no
  // half-written file ever carries the final name.
  static Outcome write(const std::filesystem::path& folder, const std::string& fileName,
                       const FileWrapper& wrapper);

  // The two halves of write, for writing many files at once: the content is
  // staged (written in full under a hidden temporary name, the slow part,
  // on any thread), then placed under the first free name, in the order the
  // names are to be given. Staged content never placed is removed with its
  // handle.
  class Staged {
   public:
    Staged() = default;
    ~Staged();
    Staged(Staged&& other) noexcept;
    Staged& operator=(Staged&& other) noexcept;
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;

   private:
    friend class UniqueFileWriter;
    std::filesystem::path temporary_;  // empty when staging failed or it was placed
    std::string error_;                // why staging failed
  };
  static Staged stage(const std::filesystem::path& folder, const FileWrapper& wrapper);
  // `wrapper` is the one staged: a file system without a never-replacing
  // move has it written again in place.
  static Outcome place(Staged& staged, const std::filesystem::path& folder,
                       const std::string& fileName, const FileWrapper& wrapper);

  // The candidate names in order: the name itself, then "stem 2.ext", ...
  static std::string numberedName(const std::string& fileName, int n);

  // The two calls a never-replacing move is made of, as the file system
  // answers them: 0, or -1 with errno set. Tests replace them to play a file
  // system that refuses both (some FUSE and network mounts); a file is then
  // created under its final name with O_EXCL and written in place.
  struct MoveCalls {
    int (*renameNoReplace)(const char* from, const char* to);  // renameat2, RENAME_NOREPLACE
    int (*link)(const char* from, const char* to);
  };
  static MoveCalls& moveCalls();
};

}  // namespace sketchloom
