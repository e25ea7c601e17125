// tessarun-replay --link RUN: the fragment of the page's address that plays a run in the
// browser, "#run=" followed by the run file compressed with raw deflate (RFC 1951, as the
// browser's CompressionStream('deflate-raw') makes it and DecompressionStream reads it) and
// written in base64url without padding (RFC 4648, section 5). docs/runs.md says it for tools.
#pragma once

#include <string>
#include <string_view>

// The bytes in base64url, without the padding '=' (an address does not need it).
std::string Base64Url(std::string_view bytes);

// `bytes` compressed as raw deflate, at the best compression; false and the reason in `why`
// when the compressor fails. deflate_zlib.cpp with zlib, deflate_node.cpp with node's zlib.
bool DeflateRaw(std::string_view bytes, std::string& compressed, std::string& why);

// The fragment for a run's bytes: "#run=" and the compressed run in base64url.
bool RunLink(std::string_view runBytes, std::string& link, std::string& why);

// tessarun-replay --link RUN: reads RUN as strictly as --verify does and prints its fragment.
// Exit status 0, or 1 when the run cannot be read or is damaged (FILE:LINE:COLUMN: message on
// stderr), or the output cannot be written.
int RunLinkCommand(const char* name);
