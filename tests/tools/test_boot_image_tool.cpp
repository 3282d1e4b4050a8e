// The boot image writer: the whole image to the file it names, or a line
// and status 1 when that file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/boot_image.h"
#include "tests/support/support.h"

namespace {

using testsupport::TempDir;

// Each case runs the tool inside the temporary folder with a relative name or a device path, then
// compares status, stderr and stdout exactly.
TEST(BootImageTool, WritesTheImageOrSaysWhyNot) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder"));
    const std::vector<uint8_t> bytes = testsupport::boot_image().bytes();
    const std::string image(bytes.begin(), bytes.end());
    struct Case {
        std::string file;
        int status;
        std::string err;
    };
    // "/dev/full" opens normally and refuses the data with ENOSPC, so it reaches the failure of
    // the write, not of the open. The last name holds an escape byte, which the message must show
    // as the text \x1B.
    const Case cases[] = {
        {"boot.nes", 0, ""},
        {"missing/x.nes", 1, "tovrik_boot_image: cannot write missing/x.nes: No such file or directory\n"},
        {"folder", 1, "tovrik_boot_image: cannot write folder: Is a directory\n"},
        {"/dev/full", 1, "tovrik_boot_image: cannot write /dev/full: No space left on device\n"},
        {"a\x1b[2Jb/x.nes", 1, "tovrik_boot_image: cannot write a\\x1B[2Jb/x.nes: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const auto r = testsupport::run_process(TOVRIK_BOOT_IMAGE_PATH, {c.file}, dir.path(), {});
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.err, c.err) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
    }
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary image.
    EXPECT_TRUE(testsupport::read_file(dir.file("boot.nes")) == image) << "the whole image";
    // The refused write to "folder" must leave nothing inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder")));
}

}  // namespace
