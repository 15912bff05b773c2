/* Tokens: the optional values that information-element records are made of.
 *
 * A record is an ElmtHdr followed by tokens. Test the header's flag first and then the token's:
 * the value of an absent token, and every token of an absent record, means nothing. Clearing a
 * record with zeros makes all of it absent. The spare octets are never read. */
#ifndef QVL_ISDN_TOKENS_H
#define QVL_ISDN_TOKENS_H

#include <stdint.h>

/* Values of a `pres` flag. Every value but 0 counts as present. */
enum {
  QVL_ABSENT = 0,
  QVL_PRESENT = 1,
  QVL_PRESENT_DEFAULT = 2 /* the library filled in the switch variant's default */
};

/* The first member of every information-element record. */
typedef struct ElmtHdr {
  uint8_t pres; /* whether the element is there */
  uint8_t spare[7];
} ElmtHdr;

typedef struct TknU8 {
  uint8_t pres;
  uint8_t val;
  uint8_t spare[6];
} TknU8;

typedef struct TknU16 {
  uint8_t pres;
  uint8_t spare1;
  uint16_t val;
  uint8_t spare2[4];
} TknU16;

typedef struct TknU32 {
  uint8_t pres;
  uint8_t spare[3];
  uint32_t val;
} TknU32;

/* Strings of octets, without a terminator. `len` counts the valid octets of `val`; a present
 * token whose `len` is beyond the size of `val` is refused. */
typedef struct TknStr24 {
  uint8_t pres;
  uint8_t len;
  uint8_t spare[6];
  uint8_t val[24];
} TknStr24;

typedef struct TknStr32 {
  uint8_t pres;
  uint8_t len;
  uint8_t spare[6];
  uint8_t val[32];
} TknStr32;

typedef struct TknStr136 {
  uint8_t pres;
  uint8_t len;
  uint8_t spare[6];
  uint8_t val[136];
} TknStr136;

typedef struct TknStr256 {
  uint8_t pres;
  uint8_t len; /* being one octet, 255 at most */
  uint8_t spare[6];
  uint8_t val[256];
} TknStr256;

#endif
