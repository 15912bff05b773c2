/*
 * The system services that a host may call: messages, static memory, identities and the date.
 *
 * Any thread may call them, callbacks included. Those that use the library's memory need a stack
 * that is ready, which qvl_isdn_init does not wait for: called before, they fail with an error
 * block such as "Invalid Region". Make them once a configuration call has returned, for that
 * waits for start-up. Unless stated otherwise they return 0 for success, 1 for failure and 4 when
 * the memory is used up, and a bad argument prints an error block to standard output.
 */
#ifndef QVL_ISDN_SERVICES_H
#define QVL_ISDN_SERVICES_H

#include <stdint.h>

#include "qvl_isdn/buffer.h"
#include "qvl_isdn/date_time.h"
#include "qvl_isdn/export.h"
#include "qvl_isdn/post.h"

/* Makes an empty message of `region` (0) and `pool` (0 to 3). The caller owns `*mBuf`. */
QVL_ISDN_API int16_t SGetMsg(uint8_t region, uint8_t pool, Buffer** mBuf);

/* Releases a message and its data. */
QVL_ISDN_API int16_t SPutMsg(Buffer* mBuf);

/* Takes `size` octets from `region` (0); they are not zeroed. `pool` (0 to 7) has no effect. */
QVL_ISDN_API int16_t SGetSBuf(uint8_t region, uint8_t pool, uint8_t** ptr, uint32_t size);

/*
 * Gives back what SGetSBuf took, with the `region` and the `size` asked for. It refuses, with 1 and
 * an error block, a block that is free already, an address that is not one that SGetSBuf gave, and
 * a size for which SGetSBuf would not have given that block.
 */
QVL_ISDN_API int16_t SPutSBuf(uint8_t region, uint8_t pool, uint8_t* ptr, uint32_t size);

/* Stores the number of free octets of `region` (0) in `*availmem`. Its report of the buckets and
 * the heap goes to the log output, which a host cannot open, so only the number reaches it. It
 * does not wait for start-up: called before the region is there, as at once after qvl_isdn_init,
 * it prints the error block "Invalid Region", leaves `*availmem` as it was and returns failure.
 * Once a configuration call has returned, the region is there. */
QVL_ISDN_API int16_t SRegInfoShow(uint8_t region, uint32_t* availmem);

/* The library's own processor id: 0 after start-up. */
QVL_ISDN_API uint16_t SFndProcId(void);

/* Sets the own processor id and returns it. Start-up resets it, so call this once it is ready. */
QVL_ISDN_API uint16_t SSetProcId(uint16_t procId);

/* Reads the local clock. */
QVL_ISDN_API int16_t SGetDateTime(DateTime* dt);

/*
 * The task that runs, or last ran, on the calling thread: in a callback, the layer whose thread
 * delivers it. On a thread of the host it stores 255 and 255 and returns 1.
 */
QVL_ISDN_API int16_t SGetEntInst(uint8_t* ent, uint8_t* inst);

/*
 * Sets what SGetEntInst reports on the calling thread until the thread's next activation. `ent` is
 * 0 to 254 and `inst` 0 to 9. On a thread of the host it returns 1.
 */
QVL_ISDN_API int16_t SSetEntInst(uint8_t ent, uint8_t inst);

#endif
