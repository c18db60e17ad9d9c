/*
 * Loads libcurl at run time and fills a table of function pointers from it. The first
 * GetCurlLibrary call opens the library, resolves each entry and runs curl's global
 * initialisation; later calls return the stored outcome.
 */
#include "Host/net/CurlLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace
{
// The field passed in supplies the pointer type for the cast, so its declaration must match
// libcurl's real signature; dlsym checks only the name.
template <typename Function> bool Resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function != nullptr)
        return true;
    fprintf(stderr, "URL connections: libcurl has no %s\n", name);
    return false;
}

bool Open(CurlLibrary& curl)
{
    // RTLD_LOCAL keeps curl's symbols from satisfying other libraries' lookups.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        fprintf(stderr, "URL connections: libcurl could not be opened: %s\n", dlerror());
        return false;
    }
    // The chain stops at the first missing name, so just that one is logged and the entries after
    // it stay null.
    const bool resolved =
        Resolve(library, "curl_global_init", curl.global_init) &&
        Resolve(library, "curl_multi_init", curl.multi_init) &&
        Resolve(library, "curl_multi_add_handle", curl.multi_add_handle) &&
        Resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
        Resolve(library, "curl_multi_perform", curl.multi_perform) &&
        Resolve(library, "curl_multi_poll", curl.multi_poll) &&
        Resolve(library, "curl_multi_info_read", curl.multi_info_read) &&
        Resolve(library, "curl_multi_wakeup", curl.multi_wakeup) &&
        Resolve(library, "curl_multi_setopt", curl.multi_setopt) &&
        Resolve(library, "curl_easy_init", curl.easy_init) &&
        Resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
        Resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
        Resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
        Resolve(library, "curl_easy_pause", curl.easy_pause) &&
        Resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
        Resolve(library, "curl_slist_append", curl.slist_append) &&
        Resolve(library, "curl_slist_free_all", curl.slist_free_all) &&
        Resolve(library, "curl_url", curl.url) && Resolve(library, "curl_url_set", curl.url_set) &&
        Resolve(library, "curl_url_get", curl.url_get) &&
        Resolve(library, "curl_url_cleanup", curl.url_cleanup) && Resolve(library, "curl_free", curl.free);
    // Kept open for the process's life: its handles outlive every caller.
    return resolved && curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}
} // namespace

const CurlLibrary* GetCurlLibrary()
{
    static CurlLibrary s_Curl = {};
    // The language runs this initialiser once, even with several threads calling. A failure is
    // remembered too: later calls give null without another attempt.
    static const bool s_Opened = Open(s_Curl);
    return s_Opened ? &s_Curl : nullptr;
}
