#include "site/publish/SitePublishSettings.h"

namespace site {

namespace {

// Values are read and written under these key names.
constexpr const char* KEY_ENABLED = "m_bSitePublish";
constexpr const char* KEY_ADDRESS = "m_sSiteAddress";
constexpr const char* KEY_RECEIVER = "m_sSiteReceiver";
constexpr const char* KEY_CA_FILE = "m_sSiteCaFile";
constexpr const char* KEY_QUEUE_LIMIT = "m_iSiteQueueLimit";
constexpr const char* KEY_CREDENTIALS = "m_sSiteCredentialsFile";

} // namespace

SSitePublishSettings SSitePublishSettings::FromStore(const CSettingsStore& store) {
    SSitePublishSettings settings;
    // Any nonzero stored integer reads as enabled.
    settings.enabled = store.ReadInt(SECTION, KEY_ENABLED, 0) != 0;
    settings.address = store.ReadText(SECTION, KEY_ADDRESS, "");
    settings.receiver = store.ReadText(SECTION, KEY_RECEIVER, "");
    settings.caFile = store.ReadText(SECTION, KEY_CA_FILE, "");
    settings.queueLimit = store.ReadInt(SECTION, KEY_QUEUE_LIMIT, DEFAULT_QUEUE_LIMIT);
    settings.credentialsFile = store.ReadText(SECTION, KEY_CREDENTIALS, "");
    return settings;
}

bool SSitePublishSettings::ToStore(CSettingsStore& store) const {
    bool ok = store.WriteInt(SECTION, KEY_ENABLED, enabled ? 1 : 0);
    // Each write stands before && ok, so a failed write never skips later ones. The result is
    // false if any write failed.
    ok = store.WriteText(SECTION, KEY_ADDRESS, address) && ok;
    ok = store.WriteText(SECTION, KEY_RECEIVER, receiver) && ok;
    ok = store.WriteText(SECTION, KEY_CA_FILE, caFile) && ok;
    ok = store.WriteInt(SECTION, KEY_QUEUE_LIMIT, queueLimit) && ok;
    ok = store.WriteText(SECTION, KEY_CREDENTIALS, credentialsFile) && ok;
    return ok;
}

} // namespace site
