// SPDX-License-Identifier: MIT
// The board's HTTP on Windows: the system's WinHTTP, https included,
// checked against the system's certificate store.
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "board_link.h"

namespace {

// Measured first with a null buffer, then converted into a string of that length. An empty input
// returns early, since a zero-length conversion is an error.
std::wstring Wide(const std::string& s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Reads GetLastError itself, so it must come straight after the failing call.
std::string Why(const char* what) {
    return std::string(what) + " failed (WinHTTP error " + std::to_string(GetLastError()) + ")";
}

// Closes a WinHTTP handle on every way out.
struct Handle {
    // Handles are declared session, connection, request, so they close in reverse: the request
    // first, the session last.
    HINTERNET h = nullptr;
    ~Handle() {
        if (h != nullptr) WinHttpCloseHandle(h);
    }
};

}  // namespace

HttpAnswer HttpRequest(const std::string& url, const std::string& body) {
    HttpAnswer answer;
    const std::wstring wideUrl = Wide(url);
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host / sizeof host[0];
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path / sizeof path[0];
    // Cracks the URL into fixed buffers of 256 and 2048 wide characters; nPort comes out as the
    // URL's port or the scheme's default.
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts)) {
        answer.error = "no connection to " + url + ": " + Why("reading the address");
        return answer;
    }
    Handle session{WinHttpOpen(L"tolvenar", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (session.h == nullptr) {
        answer.error = "no connection to " + url + ": " + Why("WinHttpOpen");
        return answer;
    }
    // Resolve and connect get 5 s each, send 30 s and receive 60 s.
    WinHttpSetTimeouts(session.h, 5000, 5000, 30000, 60000);
    Handle connection{WinHttpConnect(session.h, host, parts.nPort, 0)};
    const bool post = !body.empty();
    // A failed connect leaves the request null, so both failures take the one path below, and Why
    // reports the connect's error.
    Handle request{connection.h == nullptr ? nullptr
                                           : WinHttpOpenRequest(connection.h, post ? L"POST" : L"GET", path, nullptr,
                                                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                                parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)};
    if (request.h == nullptr) {
        answer.error = "no connection to " + url + ": " + Why("opening the request");
        return answer;
    }
    const wchar_t* headers = post ? L"Content-Type: application/json\r\n" : WINHTTP_NO_ADDITIONAL_HEADERS;
    // A header length of -1 lets WinHTTP measure the null-terminated header. The whole body goes
    // with this send, so its size is also the total length.
    if (!WinHttpSendRequest(request.h, headers, post ? static_cast<DWORD>(-1L) : 0,
                            post ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA,
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) ||
        !WinHttpReceiveResponse(request.h, nullptr)) {
        const DWORD error = GetLastError();
        // https: the system's certificate store said no (or the name is not the host's).
        if (error == ERROR_WINHTTP_SECURE_FAILURE || error == ERROR_WINHTTP_SECURE_INVALID_CA ||
            error == ERROR_WINHTTP_SECURE_CERT_CN_INVALID || error == ERROR_WINHTTP_SECURE_CERT_DATE_INVALID ||
            error == ERROR_WINHTTP_SECURE_INVALID_CERT || error == ERROR_WINHTTP_SECURE_CERT_REVOKED) {
            answer.error = "refused " + url + ": its certificate is not one this system trusts (WinHTTP error " +
                           std::to_string(error) + ")";
        } else if (error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR) {
            // Also what Wine answers for a certificate it refuses.
            answer.error = "refused " + url + ": no secure connection (is its certificate one this system trusts?) "
                           "(WinHTTP error " + std::to_string(error) + ")";
        } else {
            // The code was read before the branches; it is set back so that Why reports it.
            SetLastError(error);
            answer.error = "no connection to " + url + ": " + Why("sending the request");
        }
        return answer;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        answer.error = "no answer from " + url + ": " + Why("reading the status");
        return answer;
    }
    // The board's answers are small; a bound all the same.
    constexpr size_t kMost = 4 << 20;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.h, &available)) {
            answer.error = "the answer from " + url + " was cut off: " + Why("reading it");
            return answer;
        }
        if (available == 0) break;
        const size_t at = answer.body.size();
        // A chunk that would pass 4 MiB ends the loop, keeping what was read, and the status is
        // still given. With 4,194,000 bytes in and 1,000 available, 4,195,000 > 4,194,304 stops
        // it.
        if (at + available > kMost) break;
        answer.body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.h, answer.body.data() + at, available, &read)) {
            answer.error = "the answer from " + url + " was cut off: " + Why("reading it");
            answer.body.clear();
            return answer;
        }
        // WinHttpReadData may return fewer bytes than were available, so the body is shrunk to
        // what came.
        answer.body.resize(at + read);
    }
    // The status is set only after the body is read; every failure above returns with status 0.
    answer.status = static_cast<int>(status);
    return answer;
}
