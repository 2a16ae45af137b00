#pragma once
// How much of a photo's metadata its copies carry. Whatever the policy, a
// copy's orientation and size are its own and its XMP holds the program's
// record (MarkRecord.h); the colour profile goes along under every policy.

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

enum class TMetadataPolicy : std::uint8_t {
    All,             // everything the copy can carry
    WithoutLocation, // no GPS, no location in IPTC or XMP, no serial numbers, no owner's name
    CreditsOnly,     // artist, copyright, credit and rights in EXIF, IPTC and XMP
    None,            // the colour profile only
};

inline constexpr std::array kMetadataPolicies = {TMetadataPolicy::All, TMetadataPolicy::WithoutLocation,
                                                 TMetadataPolicy::CreditsOnly, TMetadataPolicy::None};

// The policy for new users: what a photo published on the web should carry.
inline constexpr TMetadataPolicy kDefaultMetadataPolicy = TMetadataPolicy::WithoutLocation;

// The policy as the user reads it: "Without location and serial numbers".
[[nodiscard]] QString MetadataPolicyText(TMetadataPolicy policy);
// The policy's word on the command line and in presets: all, web, credits, none.
[[nodiscard]] QString MetadataPolicyName(TMetadataPolicy policy);
[[nodiscard]] std::optional<TMetadataPolicy> MetadataPolicyFromName(QStringView name);
