// SPDX-License-Identifier: MIT
// The board's HTTP on Linux: cpp-httplib's client, in a module of its own
// (tolvenar-http.so) that http_module.cpp loads at the first request; https
// through Debian's build of it with OpenSSL, checked against the system's
// certificates (OpenSSL's default paths, so SSL_CERT_FILE and SSL_CERT_DIR
// count).
#include <httplib.h>
#include <openssl/x509.h>

#include "board_link.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "the board's https needs cpp-httplib built with OpenSSL (Debian's libcpp-httplib-dev is)"
#endif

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
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(60, 0);
    client.set_write_timeout(30, 0);
    const httplib::Result r = body.empty() ? client.Get(path) : client.Post(path, body, "application/json");
    if (!r) {
        if (r.error() == httplib::Error::SSLServerVerification) {
            const long why = client.get_openssl_verify_result();
            answer.error = "refused " + origin + ": its certificate is not one this system trusts (" +
                           (why != X509_V_OK ? X509_verify_cert_error_string(why) : "it names another host") + ")";
        } else {
            answer.error = "no connection to " + origin + " (cpp-httplib: " + httplib::to_string(r.error()) + ")";
        }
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
