#pragma once
// libcurl, opened at the first connection or URL split rather than linked into the player: a start
// that makes no connection maps none of libcurl's two dozen libraries.
#include <curl/curl.h>

struct CurlLibrary
{
    CURLcode (*global_init)(long flags);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd* extra, unsigned count, int timeoutMs,
                            int* ready);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMcode (*multi_setopt)(CURLM* multi, CURLMoption option, ...);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* easy);
    CURLcode (*easy_pause)(CURL* easy, int bitmask);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
    CURLU* (*url)();
    CURLUcode (*url_set)(CURLU* handle, CURLUPart part, const char* text, unsigned flags);
    CURLUcode (*url_get)(const CURLU* handle, CURLUPart part, char** text, unsigned flags);
    void (*url_cleanup)(CURLU* handle);
    void (*free)(void* text);
};

// Opened and initialised once; null (and logged once on the standard error) when libcurl or one
// of its entry points is missing.
const CurlLibrary* GetCurlLibrary();
