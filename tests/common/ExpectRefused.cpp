/*
 * Calls the reader and sorts the outcome. A returned size fails the test, and so does a
 * std::exception caught by the second handler. An EInvalidGraphic must carry a non-empty message,
 * matching a prefix when any are given.
 */
#include "ExpectRefused.h"

#include "picture/model/Error.h"

#include <algorithm>

void ExpectRefused(const QByteArray& data, const RefusedReader& read, const QStringList& prefixes)
{
    try {
        const QSize size = read(data);
        ADD_FAILURE() << "read " << size.width() << "x" << size.height() << " from " << data.size() << " bytes";
    } catch (const EInvalidGraphic& e) {
        const QString message = e.Message();
        EXPECT_FALSE(message.isEmpty());
        if (!prefixes.isEmpty()) {
            // One matching prefix is enough; "Picture too large" matches kSizeRefusals.
            EXPECT_TRUE(std::ranges::any_of(prefixes, [&](const QString& p) { return message.startsWith(p); }))
                << message.toStdString();
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "refused with another error: " << e.what();
    }
}
