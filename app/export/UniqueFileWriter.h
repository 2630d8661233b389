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

  // Writes the wrapper in full, without a name where the file system allows
  // it (a file opened with O_TMPFILE), else under a hidden temporary name in
  // the folder, then gives it the first free name with a call that refuses
  // to replace, so a name taken meanwhile by anyone is skipped, never
  // overwritten, and no half-written file ever carries the final name. A
  // program killed meanwhile leaves no nameless file behind.
  static Outcome write(const std::filesystem::path& folder, const std::string& fileName,
                       const FileWrapper& wrapper);

  // The two halves of write, for writing many files at once: the content is
  // staged (written in full, the slow part, on any thread), then placed under
  // the first free name, in the order the names are to be given. Staged
  // content never placed is removed with its handle.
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
    void discard();
    int unnamed_ = -1;                 // the open file without a name, if staged so
    std::filesystem::path temporary_;  // else its hidden name; both empty once placed or failed
    std::string error_;                // why staging failed
  };
  static Staged stage(const std::filesystem::path& folder, const FileWrapper& wrapper);
  // `wrapper` is the one staged: a file system without a never-replacing
  // move has it written again in place.
  static Outcome place(Staged& staged, const std::filesystem::path& folder,
                       const std::string& fileName, const FileWrapper& wrapper);

  // The candidate names in order: the name itself, then "stem 2.ext", ...
  static std::string numberedName(const std::string& fileName, int n);

  // What a program that must keep a run all-or-nothing needs: from begin()
  // on, every name this process gives a file or folder here (hidden
  // temporaries, placed outputs) is recorded until it is removed again.
  // takeBack() removes them all and ends the recording, for a run that
  // cannot finish. interrupt() does the same and blocks every later write for
  // the rest of the process, which the caller then ends; it answers false,
  // removing nothing, once complete() has said the run is whole. Call it from
  // a thread that waits for signals, never from a signal handler.
  class Run {
   public:
    static void begin();
    static void complete();
    static void takeBack();
    static bool interrupt();
  };

  // The calls that give a file its final name without replacing anything, as
  // the file system answers them: 0 (or a descriptor), or -1 with errno set.
  // Tests replace them to play file systems that refuse some (O_TMPFILE on
  // FUSE and network mounts, RENAME_NOREPLACE and hard links on others);
  // without any, a file is created under its final name with O_EXCL and
  // written in place.
  struct MoveCalls {
    int (*renameNoReplace)(const char* from, const char* to);  // renameat2, RENAME_NOREPLACE
    int (*link)(const char* from, const char* to);
    int (*openUnnamed)(const char* folder);      // open(O_TMPFILE), a descriptor to write to
    int (*linkUnnamed)(int fd, const char* to);  // linkat of that descriptor's file
  };
  static MoveCalls& moveCalls();
};

}  // namespace sketchloom
