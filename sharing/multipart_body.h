// A multipart form-data request body, built whole in memory so that its size (the total of
// the upload progress) is known before the first byte is sent.
#pragma once

#include <string>
#include <vector>

#include "sharing/sharing_protocol.h"

namespace lumbrisk {

struct TMultipartBody {
    std::string ContentType;  // "multipart/form-data; boundary=..."
    std::string Bytes;
};

// The fields in their order, each part separated by "--" + boundary, CR LF line ends. Names
// and file names are quoted, with '"', CR and LF written as %22, %0D and %0A. The boundary
// must not occur in any field.
TMultipartBody BuildMultipartBody(const std::vector<TFormField>& fields, const std::string& boundary);

// The same with a random boundary that occurs in no field.
TMultipartBody BuildMultipartBody(const std::vector<TFormField>& fields);

}  // namespace lumbrisk
