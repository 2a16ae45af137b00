// The publish settings of the window: what "Save" and "Apply mark to all
// files" make of their copies.
#include "MainWindow.h"

#include <QAction>

TPublishSettings TMainWindow::PublishSettingsForCopies() const
{
    TPublishSettings settings;
    settings.metadata = KeepPhotoDataItem->isChecked() ? TMetadataPolicy::All : TMetadataPolicy::None;
    return settings;
}
