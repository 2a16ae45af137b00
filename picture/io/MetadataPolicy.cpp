/*
 * Gives each metadata policy its text for the user and its short name for the command line and
 * presets, and finds a policy again by that name.
 */
#include "MetadataPolicy.h"

QString MetadataPolicyText(TMetadataPolicy policy)
{
    switch (policy) {
    case TMetadataPolicy::All: return QStringLiteral("All");
    case TMetadataPolicy::WithoutLocation: return QStringLiteral("Without location and serial numbers");
    case TMetadataPolicy::CreditsOnly: return QStringLiteral("Copyright and credits only");
    case TMetadataPolicy::None: return QStringLiteral("None");
    }
    return {};
}

QString MetadataPolicyName(TMetadataPolicy policy)
{
    switch (policy) {
    case TMetadataPolicy::All: return QStringLiteral("all");
    case TMetadataPolicy::WithoutLocation: return QStringLiteral("web");
    case TMetadataPolicy::CreditsOnly: return QStringLiteral("credits");
    case TMetadataPolicy::None: return QStringLiteral("none");
    }
    return {};
}

std::optional<TMetadataPolicy> MetadataPolicyFromName(QStringView name)
{
    // Each policy's name is compared ignoring case, so "WEB" gives WithoutLocation; an unknown or
    // empty name gives nothing.
    for (const TMetadataPolicy policy : kMetadataPolicies)
        if (name.compare(MetadataPolicyName(policy), Qt::CaseInsensitive) == 0)
            return policy;
    return std::nullopt;
}
