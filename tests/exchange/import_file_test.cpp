// Reading the file to import: only regular files of a bounded size, with the
// reason in French otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/dxf_import.h"
#include "exchange/import_file.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Binary mode keeps each byte as given, with no newline translation on Windows. The temporary
// stream is destroyed at the end of the statement, which flushes and closes the file before the
// caller reads it.
void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ImportFile, ReadsARegularFileWhole)
{
    temp_dir dir;
    // The zero byte is joined on as its own string, since a literal converted from a char pointer
    // would end there. The text is 8 + 1 + 3 = 12 bytes, and a reader that stops at the zero would
    // return 8.
    const std::string text = std::string("1;2\n3;4\n") + std::string(1, '\0') + "end";
    write_file(dir.file("points.csv"), text);
    const file_text f = read_import_file(dir.file("points.csv"));
    ASSERT_TRUE(f.ok) << f.message;
    EXPECT_EQ(f.text, text);
}

TEST(ImportFile, RefusesWhatIsNotARegularFileOfBoundedSize)
{
    temp_dir dir;
    std::filesystem::create_directory(dir.path / "folder.csv");
    {
        // The inner block closes the stream, so the file exists and is no longer open when its
        // size is changed.
        std::ofstream big(dir.file("big.csv"), std::ios::binary);
    }
    // One byte past the limit is the smallest size that must be refused, and resizing reaches it
    // without writing the content from here.
    std::filesystem::resize_file(dir.file("big.csv"), IMPORT_MAX_FILE_BYTES + 1);
    struct case_ {
        const char* name;
        std::string path;
        const char* in_message;
    };
    std::vector<case_> cases = {
        {"missing", dir.file("absent.csv"), "introuvable"},
        {"directory", dir.file("folder.csv"), "est un dossier"},
        {"too large", dir.file("big.csv"), "au-delà de la limite de 64 Mo"},
    };
#ifndef _WIN32
    // A FIFO is refused before it is opened: opening it would wait for a writer.
    ASSERT_EQ(mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
    cases.push_back({"FIFO", dir.file("pipe.csv"), "tube nommé"});
#endif
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        const file_text f = read_import_file(c.path);
        EXPECT_FALSE(f.ok);
        EXPECT_TRUE(f.text.empty());
        EXPECT_NE(f.message.find(c.in_message), std::string::npos) << f.message;
        EXPECT_NE(f.message.find(c.path), std::string::npos) << f.message;
        // The import must hand on the reader's message unchanged, under its own status and without
        // points.
        const point_import r = import_points_file(c.path);
        EXPECT_EQ(r.status, IMPORT_UNREADABLE);
        EXPECT_EQ(r.message, f.message);
        EXPECT_TRUE(r.points.empty());
    }
}

TEST(ImportFile, TheNameDecidesBetweenTableAndDrawing)
{
    temp_dir dir;
    // The heading row is not counted as a point, so three lines give two points.
    write_file(dir.file("points.txt"), "x y\n1 2\n3 4\n");
    const point_import table = import_points_file(dir.file("points.txt"));
    ASSERT_EQ(table.status, IMPORT_OK) << table.message;
    EXPECT_EQ(table.points.size(), 2u);

    // Code 10 carries x and code 20 carries y. The upper-case extension must select the drawing
    // reader too.
    write_file(dir.file("drawing.DXF"), "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\n0\n10\n1.5\n20\n2\n30\n0\n"
                                        "0\nPOINT\n8\n0\n10\n4\n20\n5\n30\n0\n0\nENDSEC\n0\nEOF\n");
    const point_import drawing = import_points_file(dir.file("drawing.DXF"));
    if (!dxf_import_available()) {
        EXPECT_EQ(drawing.status, IMPORT_NO_DXF);
        return;
    }
    ASSERT_EQ(drawing.status, IMPORT_OK) << drawing.message;
    ASSERT_EQ(drawing.points.size(), 2u);
    EXPECT_EQ(drawing.points[0][0], 1.5);
    // The y axis is reversed on import: the 2 in the drawing comes back as -2, while x stays 1.5.
    EXPECT_EQ(drawing.points[0][1], -2.0);
}

}  // namespace
