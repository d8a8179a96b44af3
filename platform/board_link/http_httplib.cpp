// SPDX-License-Identifier: MIT
// The board's HTTP on Linux: cpp-httplib's client, in a module of its own
// (tolvenar-http.so) that http_module.cpp loads at the first request.
#include <httplib.h>

#include "board_link.h"

extern "C" __attribute__((visibility("default"))) void TolvenarHttpRequest(const std::string* url,
                                                                           const std::string* body,
                                                                           HttpAnswer* out);

namespace {

HttpAnswer Request(const std::string& url, const std::string& body) {
    HttpAnswer answer;
    // "scheme://host[:port]" for the client, the rest for the request.
    const size_t hostAt = url.find("://");
    const size_t pathAt = url.find('/', hostAt == std::string::npos ? 0 : hostAt + 3);
    const std::string origin = pathAt == std::string::npos ? url : url.substr(0, pathAt);
    const std::string path = pathAt == std::string::npos ? "/" : url.substr(pathAt);
    httplib::Client client(origin);
    if (!client.is_valid()) {
        answer.error = "cannot reach " + origin + " (this program's HTTP does not know that kind of address)";
        return answer;
    }
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(60, 0);
    client.set_write_timeout(30, 0);
    const httplib::Result r = body.empty() ? client.Get(path) : client.Post(path, body, "application/json");
    if (!r) {
        answer.error = "no connection to " + origin + " (cpp-httplib: " + httplib::to_string(r.error()) + ")";
        return answer;
    }
    answer.status = r->status;
    answer.body = r->body;
    return answer;
}

}  // namespace

void TolvenarHttpRequest(const std::string* url, const std::string* body, HttpAnswer* out) {
    *out = Request(*url, *body);
}
