// SPDX-License-Identifier: MIT
// HttpRequest on Linux through tolvenar-http.so, loaded at the first
// request: cpp-httplib brings OpenSSL, brotli and zlib with it, several
// megabytes resident and a slower start for every run, and only a game
// played for a board needs them. The module is looked for beside the program
// (the build tree), then where the install puts it, seen from the program's
// folder, then at the installed path.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "board_link.h"
#include "system.h"

namespace {

using RequestFn = void (*)(const std::string*, const std::string*, HttpAnswer*);

RequestFn request = nullptr;
std::string failure;

void Load() {
    const std::string own = ProgramFolder();
    std::string tried;
    std::string places[3];
    int n = 0;
    if (!own.empty()) {
        places[n++] = own + "/" TOLVENAR_HTTP_MODULE;
        places[n++] = (std::filesystem::path(own) / TOLVENAR_MODULE_DIR_FROM_PROGRAM / TOLVENAR_HTTP_MODULE)
                          .lexically_normal()
                          .string();
    }
    places[n++] = TOLVENAR_MODULE_DIR "/" TOLVENAR_HTTP_MODULE;
    for (int i = 0; i < n; i++) {
        std::error_code ec;
        if (!std::filesystem::exists(places[i], ec)) {
            tried += (tried.empty() ? "" : ", ") + places[i];
            continue;
        }
        void* module = dlopen(places[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            failure = "the board's HTTP (" + places[i] + ") cannot be loaded: " + (why != nullptr ? why : "?");
            return;
        }
        request = reinterpret_cast<RequestFn>(dlsym(module, "TolvenarHttpRequest"));
        if (request == nullptr) failure = "the board's HTTP (" + places[i] + ") is not this program's";
        return;
    }
    failure = "the board's HTTP, " TOLVENAR_HTTP_MODULE ", is missing (looked for " + tried + ")";
}

}  // namespace

HttpAnswer HttpRequest(const std::string& url, const std::string& body) {
    static std::once_flag once;
    std::call_once(once, Load);
    HttpAnswer answer;
    if (request == nullptr) {
        answer.error = failure;
        return answer;
    }
    request(&url, &body, &answer);
    return answer;
}
