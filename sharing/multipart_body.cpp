/*
 * Builds a multipart/form-data body as one string. Each field becomes a part with a
 * Content-Disposition header, and file fields also get a file name and a Content-Type. The body
 * closes with the final delimiter. The one-argument overload draws a random boundary, redrawing
 * until no field name, value or file name contains it, then hands it to the two-argument builder.
 */
#include "sharing/multipart_body.h"

#include <random>

namespace lumbrisk {
namespace {

std::string Quoted(const std::string& text)
{
    // Escaping the quote, CR and LF keeps a name from ending the quoted string or starting a new
    // header line; for example a"b becomes "a%22b".
    std::string quoted = "\"";
    for (const char character : text) {
        switch (character) {
        case '"': quoted += "%22"; break;
        case '\r': quoted += "%0D"; break;
        case '\n': quoted += "%0A"; break;
        default: quoted += character;
        }
    }
    return quoted + "\"";
}

bool OccursInAnyField(const std::vector<TFormField>& fields, const std::string& boundary)
{
    for (const TFormField& field : fields)
        if (field.Value.find(boundary) != std::string::npos || field.Name.find(boundary) != std::string::npos ||
            field.FileName.find(boundary) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TMultipartBody BuildMultipartBody(const std::vector<TFormField>& fields, const std::string& boundary)
{
    TMultipartBody body;
    body.ContentType = "multipart/form-data; boundary=" + boundary;
    for (const TFormField& field : fields) {
        body.Bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + Quoted(field.Name);
        // A content type marks a file part, and only then is a filename parameter written.
        if (!field.ContentType.empty())
            body.Bytes += "; filename=" + Quoted(field.FileName) + "\r\nContent-Type: " + field.ContentType;
        body.Bytes += "\r\n\r\n";
        body.Bytes += field.Value;
        body.Bytes += "\r\n";
    }
    body.Bytes += "--" + boundary + "--\r\n";
    return body;
}

TMultipartBody BuildMultipartBody(const std::vector<TFormField>& fields)
{
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device entropy;
    std::mt19937_64 generator(entropy());
    // The upper bound leaves out the array's terminating NUL, so each of the 24 characters comes
    // from the 62 letters and digits.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string boundary;
    do {
        boundary = "----LumbriskFormBoundary";
        for (int count = 0; count < 24; ++count)
            boundary += kAlphabet[pick(generator)];
    } while (OccursInAnyField(fields, boundary));
    return BuildMultipartBody(fields, boundary);
}

}  // namespace lumbrisk
