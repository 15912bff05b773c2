// The values that each variant allows in the coded fields. An empty list allows none.
#pragma once

#include "q931/codec/catalogue/notation.h"

namespace qvl::catalogue {

// For any element.
inline constexpr Values kAnyBit = usually({0, 1});
inline constexpr Values kAnyTwoBits = usually({0, 1, 2, 3});
inline constexpr Values kOnly1 = usually({1});
inline constexpr Values kOnly2 = usually({2});
inline constexpr Values kOnly3 = usually({3});
inline constexpr Values kOnly4 = usually({4});

// For elements that variants 18 and 19 have no use for.
inline constexpr Values kCommonBit = usually({0, 1}).in({18, 19}, {});
inline constexpr Values kCommonTwoBits = usually({0, 1, 2, 3}).in({18, 19}, {});
inline constexpr Values kCommonOnly1 = usually({1}).in({18, 19}, {});

// Header and shifts.
inline constexpr Values kProtDiscs =
    usually({0x08}).in({2, 3, 4, 5, 6}, {0x03, 0x08, 0x43}).in({18}, {0x08, 0x43});
inline constexpr Values kCodesets = usually({5, 6, 7});
inline constexpr Values kShiftKinds = usually({0}).in({19}, {0, 1});

// Bearer and compatibility.
inline constexpr Values kTransferCapabilities = usually({0x00, 0x08, 0x09, 0x10, 0x11, 0x18})
                                                    .in({6}, {0x00, 0x08, 0x09, 0x10})
                                                    .in({18}, {0x00, 0x08, 0x10});
inline constexpr Values kCodingStandards =
    usually({0, 1, 2, 3}).in({6, 18}, {0}).in({19}, {0, 1, 3});
inline constexpr Values kTransferRates = usually({0x00, 0x10, 0x11, 0x13, 0x15, 0x17, 0x18})
                                             .in({6}, {0x10, 0x13, 0x15, 0x18})
                                             .in({18}, {0x00, 0x10, 0x11, 0x13, 0x15})
                                             .in({19}, {0x00, 0x10});
inline constexpr Values kTransferModes = usually({0, 2}).in({6}, {0});
inline constexpr Values kLayer1Protocols = usually({1, 2, 3, 4, 5, 6, 7, 8, 9})
                                               .in({6}, {1, 2})
                                               .in({14}, {1, 3, 4, 5, 6, 7, 9})
                                               .in({18}, {1, 2, 5, 7, 8, 9})
                                               .in({19}, {1, 2, 3, 4, 5, 7, 8, 9});
inline constexpr Values kUserRates =
    usually({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0E,
             0x0F, 0x10, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F})
        .in({6}, {0x0F});
inline constexpr Values kParities = usually({0, 2, 3, 4, 5});
inline constexpr Values kPacketProtocols = usually({2, 6});
inline constexpr Values kLlcTransferCapabilities =
    usually({0x00, 0x08, 0x09, 0x10, 0x11, 0x18}).in({6}, {0x00, 0x08, 0x09, 0x10});
inline constexpr Values kCompatibilityCodingStandards = usually({0, 1, 2, 3}).in({6}, {0});
inline constexpr Values kLlcLayer1Protocols = usually({1, 2, 3, 4, 5, 6, 7, 8, 9});
inline constexpr Values kLlcLayer2Protocols =
    usually({0x01, 0x02, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11});
inline constexpr Values kLlcLayer3Protocols = usually({2, 6, 7, 8, 9, 10, 11}).in({18}, {});
inline constexpr Values kTeleservices =
    usually(
        {0x01, 0x04, 0x21, 0x24, 0x28, 0x31, 0x32, 0x35, 0x38, 0x40, 0x41, 0x48, 0x5E, 0x5F, 0xFF})
        .in({14}, {0x01, 0x04, 0x21, 0x24, 0x28, 0x31, 0x32, 0x35, 0x38, 0x41, 0x5E, 0x5F, 0xFF});
inline constexpr Values kExtendedTeleservices =
    usually({0x01, 0x04, 0x21, 0x24, 0x28, 0x31, 0x32, 0x35, 0x38, 0x41, 0x5E, 0x5F, 0xFF});

// Cause, call state and progress.
inline constexpr Values kLocations =
    usually({0, 1, 2, 3, 4, 5, 7, 10}).in({6}, {0, 1, 2, 3, 4, 5, 7});
inline constexpr Values kCauseCodingStandards = usually({0, 1, 2, 3}).in({6, 18, 19}, {0});
inline constexpr Values kRecommendations = usually({0, 3, 4}).in({18, 19}, {});
inline constexpr Values kCauseValues =
    usually({1,  2,  3,  4,  6,  7,  8,   16,  17,  18,  19,  20,  21,  22,  24, 26, 27, 28,
             29, 30, 31, 34, 35, 38, 41,  42,  43,  44,  47,  49,  50,  51,  52, 53, 54, 57,
             58, 59, 60, 62, 63, 65, 66,  69,  70,  79,  81,  82,  83,  84,  85, 86, 88, 91,
             92, 95, 96, 97, 98, 99, 100, 101, 102, 103, 111, 113, 114, 126, 127})
        .in({6}, {1,  2,  3,  6,  16, 17, 18, 19, 21, 22,  27,  28,  29,  30, 31,
                  34, 41, 42, 43, 44, 47, 50, 54, 57, 58,  63,  65,  66,  70, 79,
                  81, 82, 88, 90, 95, 96, 97, 98, 99, 100, 101, 102, 111, 127})
        .in({14}, {1,  2,  3,  4,  6,  7,  8,  16, 17, 18,  19,  20,  21,  22,  24,  26,  27,  28,
                   29, 30, 31, 34, 35, 38, 41, 42, 43, 44,  46,  47,  49,  50,  51,  52,  53,  54,
                   57, 58, 59, 60, 62, 63, 65, 66, 69, 70,  79,  81,  82,  83,  84,  85,  86,  88,
                   89, 90, 91, 92, 95, 96, 97, 98, 99, 100, 101, 102, 103, 111, 113, 114, 126, 127})
        .in({18},
            {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 16, 17, 18, 19, 20, 21,  22,  27,  28,  30, 31,
             34, 41, 42, 43, 44, 57, 58, 63, 65, 79, 81, 88, 96, 97, 99, 100, 101, 102, 111, 127});
// Variants 3 and 4 clear a call with tones or an announcement in a state of their own, in-band
// disconnect (18), which a STATUS tells as it is.
inline constexpr Values kCallStates =
    usually({0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 17, 19, 22, 25, 31, 61, 62})
        .in({3, 4}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 17, 18, 19, 22, 25, 31, 61, 62})
        .in({6}, {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 19, 61, 62})
        .in({14}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 17, 19, 22, 25, 61, 62})
        .in({18}, {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 19})
        .in({19}, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 19, 25});
inline constexpr Values kProgressCodingStandards =
    usually({0, 1, 2, 3}).in({6}, {0}).in({18}, {0, 2, 3}).in({19}, {0, 1, 3});
inline constexpr Values kProgressDescriptions =
    usually({0x01, 0x02, 0x03, 0x04, 0x08, 0x0A})
        .in({14}, {0x01, 0x02, 0x03, 0x04, 0x08})
        .in({18}, {0x01, 0x02, 0x03, 0x08, 0x0A})
        .in({19}, {0x01, 0x02, 0x03, 0x04, 0x08, 0x10, 0x11, 0x12, 0x13});

// Channels and their maintenance.
inline constexpr Values kChannelSelections = usually({0, 1, 2, 3}).in({6, 18, 19}, {0, 1});
inline constexpr Values kInterfaceTypes = usually({0, 1}).in({4, 6, 19}, {1});
inline constexpr Values kChannelTypes = usually({3, 6, 8, 9, 11}).in({18, 19}, {3, 11});
inline constexpr Values kChannelListForms = usually({0, 1}).in({14, 18}, {0});
inline constexpr Values kNewStatuses = usually({0, 1, 2}).in({18}, {0, 2}).in({19}, {});
inline constexpr Values kStatusPreferences = usually({0, 1}).in({6, 18}, {1}).in({19}, {});
inline constexpr Values kRestartClasses = usually({0, 6, 7}).in({4}, {0, 6}).in({6, 19}, {0, 7});

// Numbers and networks.
inline constexpr Values kNumberingPlans = usually({0, 1, 2, 3, 4, 8, 9, 15})
                                              .in({6, 18}, {0, 1, 9})
                                              .in({14}, {0, 1, 3, 4, 8, 9, 15})
                                              .in({19}, {0, 1, 3, 4, 9});
inline constexpr Values kCallingNumberingPlans = usually({0, 1, 2, 3, 4, 8, 9, 15})
                                                     .in({6}, {0, 1, 9})
                                                     .in({14}, {0, 1, 3, 4, 8, 9, 15})
                                                     .in({18}, {0, 1, 3, 8, 9})
                                                     .in({19}, {0, 1, 3, 4, 9});
inline constexpr Values kRedirectingNumberingPlans = usually({0, 1, 2, 3, 4, 8, 9, 15})
                                                         .in({6}, {0, 1, 9})
                                                         .in({14}, {0, 1, 3, 4, 8, 9, 15})
                                                         .in({18}, {0, 1, 3, 8, 9})
                                                         .in({19}, {});
inline constexpr Values kNumberTypes = usually({0, 1, 2, 3, 4, 5, 6, 7})
                                           .in({6, 18}, {0, 1, 2, 4})
                                           .in({14}, {0, 1, 2, 3, 4, 7})
                                           .in({19}, {0, 1, 2, 3, 4, 6, 7});
inline constexpr Values kCalledNumberTypes =
    usually({0, 1, 2, 3, 4, 5, 6, 7}).in({6, 18}, {0, 1, 2, 4}).in({14, 19}, {0, 1, 2, 3, 4, 6, 7});
inline constexpr Values kScreeningIndicators = usually({0, 1, 2, 3}).in({14, 19}, {0, 1, 3});
inline constexpr Values kRedirectingScreenings =
    usually({0, 1, 2, 3}).in({14}, {0, 1, 3}).in({19}, {});
inline constexpr Values kPresentationIndicators = usually({0, 1, 2});
inline constexpr Values kRedirectedPresentations =
    usually({0, 1, 2}).in({1, 14}, {0, 1}).in({19}, {});
inline constexpr Values kRedirectionReasons = usually({0, 1, 2, 9, 10, 13, 14, 15})
                                                  .in({1}, {0, 1, 2, 4, 9, 10, 15})
                                                  .in({14}, {1, 2, 9, 10, 13, 15})
                                                  .in({18}, {0, 1, 2, 9, 10, 15})
                                                  .in({19}, {});
inline constexpr Values kOrigCalledOctet3cValues = usually({0, 1, 2, 3, 4, 5}).in({18, 19}, {});
inline constexpr Values kSubaddressTypes = usually({0, 2});
inline constexpr Values kNetworkIdPlans =
    usually({0, 1, 3}).in({6}, {0, 1, 2, 3}).in({18}, {1}).in({19}, {});
inline constexpr Values kNetworkIdTypes = usually({0, 2, 3}).in({6, 18}, {0, 2}).in({19}, {});
inline constexpr Values kNetworkFacilityCodes =
    usually({0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x09, 0x10})
        .in({6}, {0x01, 0x02, 0x03, 0x04, 0x05})
        .in({18, 19}, {});
inline constexpr Values kCugIndications = kNoValues.in({0, 1, 18}, {1, 2});

// Facility.
inline constexpr Values kFacilityProfiles = kNoValues.in({0, 19}, {0x11, 0x13, 0x1F});
inline constexpr Values kComponentProfiles = usually({0x11}).in({6}, {0x11, 0x12}).in({18, 19}, {});
inline constexpr Values kComponentKinds = usually({1, 2, 3, 4}).in({18, 19}, {});
inline constexpr Values kComponentClasses = usually({2}).in({18, 19}, {});
inline constexpr Values kComponentLengthForms = usually({0}).in({18, 19}, {});
inline constexpr Values kShortFacilityValues = kNoValues.in({0, 6}, {0x3E, 0x70, 0x7E, 0x7F});

// Information for the user.
inline constexpr Values kNotifications =
    usually({0x00, 0x01, 0x02, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
             0x28, 0x29, 0x2A, 0x2C, 0x60, 0x71, 0x77, 0x7C, 0x7D, 0x7E})
        .in({6}, {0x71})
        .in({14}, {0x00, 0x01})
        .in({18}, {})
        .in({19}, {0x00, 0x01, 0x03, 0x60, 0x79, 0x7A});
inline constexpr Values kVariant6OneToThree = kNoValues.in({6}, {1, 2, 3});
inline constexpr Values kAssociatedInformation = kNoValues.in({6}, {1, 3});
inline constexpr Values kCongestionLevels = usually({0, 15}).in({18, 19}, {});
inline constexpr Values kInformationSpecifics =
    kNoValues.in({0, 6}, {0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x13, 0x30, 0x31});
inline constexpr Values kSignals =
    usually({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0B, 0x0C, 0x0D,
             0x11, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x4F, 0xFD})
        .in({14}, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0x40, 0x41, 0x42,
                   0x43, 0x44, 0x45, 0x46, 0x47, 0x4F})
        .in({18, 19}, {});
inline constexpr Values kCs0Id24Values = usually({0, 2}).in({18, 19}, {});
inline constexpr Values kCs0Id24CodingStandards =
    usually({0, 1, 2, 3}).in({6}, {0}).in({18, 19}, {});
inline constexpr Values kUserProtocols =
    usually({0x04, 0x08, 0x40, 0x41})
        .in({1, 3, 4, 14}, {0x00, 0x01, 0x02, 0x03, 0x04, 0x07, 0x08})
        .in({18, 19}, {});

// Packet mode.
inline constexpr Values kThroughputClasses =
    usually({3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).in({19}, {});
inline constexpr Values kFastSelects = usually({0, 1, 2, 3}).in({18}, {0, 2, 3}).in({19}, {});
inline constexpr Values kPacketOptionBit = usually({0, 1}).in({19}, {});

// Codesets 5 and 6.
inline constexpr Values kCs5Id1DFirstValues = kNoValues.in({5, 6}, {0, 1});
inline constexpr Values kCs5Id1DSecondValues = kNoValues.in({5, 6}, {0});
inline constexpr Values kCs5Id32Values = kNoValues.in({0, 19}, {0, 1, 2, 3});
inline constexpr Values kCs6Id01Values = kNoValues.in({8}, {2});
inline constexpr Values kCs6PartyValues = kNoValues.in({6}, {1, 2, 3, 4});
inline constexpr Values kCs6ChannelTypes = kNoValues.in({0, 8}, {3, 11});
inline constexpr Values kCs6ChannelListForms = kNoValues.in({0, 8}, {1});
inline constexpr Values kCs6CodingStandards = kNoValues.in({0, 8}, {3});
inline constexpr Values kCs6Id09Values = kNoValues.in({6}, {1, 2, 3, 4, 5, 6, 7});
inline constexpr Values kCs6Id0AValues = kNoValues.in({6}, {1});
inline constexpr Values kMimOperationClasses = kNoValues.in({0, 2}, {0, 1, 2, 3});
inline constexpr Values kMimKinds = kNoValues.in({0, 2}, {0, 1, 2, 3, 4, 5});
inline constexpr Values kMimOperations = kNoValues.in({0, 2}, {0, 1, 2, 3, 4, 8});
inline constexpr Values kMimParameters =
    kNoValues.in({0, 2}, {0x01, 0x02, 0x08, 0x09, 0x0A, 0x0B, 0x11, 0x12, 0x13, 0x2A, 0x70});

}  // namespace qvl::catalogue
