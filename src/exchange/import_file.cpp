/*
 * Turns a path into an import result in two stages: read_import_file loads the bytes or explains
 * why it cannot, then import_points_file picks the DXF or text reader by the extension. File type
 * and size are checked before the file is opened and the buffer allocated, and failures travel as
 * messages in the returned records.
 */
#include "exchange/import_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "exchange/csv_import.h"
#include "exchange/dxf_import.h"

namespace {

std::filesystem::path utf8_path(const std::string& path)
{
    // A char8_t string is taken as UTF-8 by std::filesystem::path on every platform; a plain char
    // string would be read in the native narrow encoding.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

file_text failed(std::string message)
{
    file_text f;
    f.message = std::move(message);
    return f;
}

std::string megabytes(std::uintmax_t bytes)
{
    // Rounded up, so a file one byte over 64 Mo is reported as 65 Mo and not as the limit itself.
    return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " Mo";
}

}  // namespace

file_text read_import_file(const std::string& path)
{
    const std::string name = "« " + path + " »";
    const std::filesystem::path p = utf8_path(path);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(p, ec);
    switch (st.type()) {
    case std::filesystem::file_type::regular:
        break;
    case std::filesystem::file_type::not_found:
        return failed("Le fichier " + name + " est introuvable.");
    case std::filesystem::file_type::directory:
        return failed(name + " est un dossier, pas un fichier.");
    case std::filesystem::file_type::fifo:
        return failed(name + " est un tube nommé (FIFO), pas un fichier ordinaire.");
    case std::filesystem::file_type::none:
        return failed("Le fichier " + name + " est inaccessible.");
    default:
        return failed(name + " n'est pas un fichier ordinaire (périphérique ou socket).");
    }
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec)
        return failed("Le fichier " + name + " est inaccessible.");
    if (size > IMPORT_MAX_FILE_BYTES)
        return failed("Le fichier " + name + " fait " + megabytes(size) + ", au-delà de la limite de " +
                      megabytes(IMPORT_MAX_FILE_BYTES) + " d'une importation.");

    std::ifstream in(p, std::ios::binary);
    if (!in)
        return failed("Lecture du fichier " + name + " impossible (accès refusé ?).");
    file_text f;
    f.text.resize(static_cast<std::size_t>(size));
    in.read(f.text.data(), static_cast<std::streamsize>(size));
    // Keeps only the bytes really read, in case the file got shorter after its size was taken.
    f.text.resize(static_cast<std::size_t>(in.gcount()));
    // A file that grew since its size was read is read to its bound only.
    char extra = 0;
    if (in && in.read(&extra, 1) && in.gcount() == 1)
        return failed("Le fichier " + name + " a changé pendant sa lecture.");
    // Only bad() is tested: reaching the end in the one-byte probe sets the eof and fail bits even
    // when all went well.
    if (in.bad())
        return failed("Lecture du fichier " + name + " interrompue par une erreur.");
    f.ok = true;
    return f;
}

point_import import_points_file(const std::string& path)
{
    file_text f = read_import_file(path);
    if (!f.ok)
        return refused_import(IMPORT_UNREADABLE, f.message);
    // The length test keeps the subtraction from wrapping on names under four characters, which go
    // to the text reader.
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".dxf" ? import_dxf(f.text) : import_csv(f.text);
}
