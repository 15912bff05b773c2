// What each request of layer 3 logs when its link, DLSAP or connection cannot be found.
#pragma once

#include "lapd/lookup.h"

namespace qvl::lapd {

// In each: a bad link number, no link, a link not bound; a bad SAPI, no DLSAP; a bad CES.

constexpr DlcFaults kBndReqFaults{
    {kSilent,
     {4191, "LdUiDatBndReq(): Invalid physical link control block\n", ERRCLS_INT_PAR},
     kSilent},
    {{4192, "LdUiDatBndReq(): data link SAP could not be found\n"},
     {4205, "LdUiDatBndReq(): Invalid Data Link SAP pointer\n"}},
    kSilent};

constexpr DlcFaults kUbndReqFaults{
    {kSilent, {4195, "LdUiDatUbndReq(): Invalid link control block\n", ERRCLS_INT_PAR}, kSilent},
    {{4196, "LdUiDatUbndReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR}, kSilent},
    kSilent};

constexpr DlcFaults kConReqFaults{
    {kSilent,
     {4202, "LdUiDatConReq(): Invalid physical link control block\n", ERRCLS_INT_PAR},
     {4203, "LdUiDatConReq(): Physical link control block not bound\n", ERRCLS_INT_PAR}},
    {{4204, "LdUiDatConReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR},
     {4205, "LdUiDatConReq(): Invalid Data Link SAP pointer\n"}},
    {4208, "LdUiDatConReq(): Invalid ces value\n"}};

constexpr DlcFaults kDiscReqFaults{
    {kSilent,
     {4240, "LdUiDatDiscReq(): Invalid physical link control block\n", ERRCLS_INT_PAR},
     {4241, "LdUiDatDiscReq(): Invalid high level state of physical link control block\n",
      ERRCLS_INT_PAR}},
    {{4242, "LdUiDatDiscReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR},
     {4243, "LdUiDatDiscReq(): Invalid Data Link SAP\n"}},
    {4244, "LdUiDatDiscReq(): Invalid ces value\n"}};

constexpr DlcFaults kDatReqFaults{
    {kSilent,
     {4211, "LdUiDatDatReq(): Invalid physical link control block\n", ERRCLS_INT_PAR},
     {4212, "LdUiDatDatReq(): Invalid high level state of the physical link control block\n",
      ERRCLS_INT_PAR}},
    {{4213, "LdUiDatDatReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR},
     {4205, "LdUiDatDatReq(): Invalid Data Link SAP pointer\n"}},
    {4215, "LdUiDatDatReq(): Invalid ces value\n", ERRCLS_INT_PAR}};

constexpr DlcFaults kUDatReqFaults{
    {kSilent,
     {4218, "LdUiDatUDatReq(): Invalid physical link control Block\n", ERRCLS_INT_PAR},
     {4219, "LdUiDatUDatReq(): Invalid high level state of the physical link control block\n",
      ERRCLS_INT_PAR}},
    {{4220, "LdUiDatUDatReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR},
     {4205, "LdUiDatUDatReq(): Invalid Data Link SAP pointer\n"}},
    {4222, "LdUiDatUDatReq(): Invalid ces value\n", ERRCLS_INT_PAR}};

constexpr DlcFaults kRstReqFaults{
    {kSilent,
     {4234, "LdUiDatRstReq(): Invalid physical link control block\n", ERRCLS_INT_PAR},
     {4235, "LdUiDatRstReq(): Invalid high level state of physical link control block\n",
      ERRCLS_INT_PAR}},
    {{4236, "LdUiDatRstReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR}, kSilent},
    {4238, "LdUiDatRstReq(): Invalid ces value\n"}};

constexpr DlcFaults kFlcReqFaults{
    {{4246, "LdUiDatFlcReq(): Invalid link number\n", ERRCLS_INT_PAR},
     {4247, "LdUiDatFlcReq(): Invalid link number\n", ERRCLS_INT_PAR},
     {4248, "LdUiDatFlcReq(): Invalid high level state of physical link control block\n",
      ERRCLS_INT_PAR}},
    {{4249, "LdUiDatFlcReq(): Data Link SAP could not be found\n", ERRCLS_INT_PAR}, kSilent},
    {4251, "LdUiDatFlcReq(): Invalid ces value\n"}};

constexpr DlcFaults kStaReqFaults{
    {kSilent, {4186, "LdUiDatStaReq(): Invalid physical link control block\n"}, kSilent},
    {{4187, "LdUiDatStaReq(): data link SAP could not be found\n"}, kSilent},
    {4189, "LdUiDatStaReq(): Invalid ces value\n", ERRCLS_INT_PAR}};

}  // namespace qvl::lapd
