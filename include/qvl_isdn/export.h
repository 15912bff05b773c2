/* Linkage of the library's exports. */
#ifndef QVL_ISDN_EXPORT_H
#define QVL_ISDN_EXPORT_H

#ifdef __cplusplus
#define QVL_ISDN_LINKAGE extern "C"
#else
#define QVL_ISDN_LINKAGE extern
#endif

#if !defined(_WIN32)
#define QVL_ISDN_API QVL_ISDN_LINKAGE __attribute__((visibility("default")))
#elif defined(QVL_ISDN_BUILD)
#define QVL_ISDN_API QVL_ISDN_LINKAGE __declspec(dllexport)
#else
#define QVL_ISDN_API QVL_ISDN_LINKAGE __declspec(dllimport)
#endif

#endif
