// The "Presets" submenu: "Save current as..." keeps the mark (its picture
// file or text), its looks, its place over the picture on show as the batch
// works it out, and the publish settings under a name; one item per preset
// loads it into both windows; "Delete..." removes a preset's file. The
// items follow the presets folder: the submenu is listed anew as it opens.
#include "MainWindow.h"

#include "PresetLine.h"
#include "TextMarkOptions.h"
#include "PublishPresets.h"

#include "gui/CommandMenu.h"
#include "mark/MarkWindow.h"
#include "picture/io/loading_alpha.h"
#include "picture/io/saving.h"
#include "picture/model/Error.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

namespace {
const QString kPresetItemName = QStringLiteral("Preset");

// Asks whether the preset of the name may be replaced; true only for "Yes".
[[nodiscard]] bool AskToReplacePreset(QWidget* parent, const QString& name)
{
    const QString question = QStringLiteral("A preset \"%1\" exists.\nDo you want to replace it?").arg(name);
    return QMessageBox::question(parent, QApplication::applicationName(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// The key as a preset names it: none, or the colour with the soft key.
void TakeKey(const TMarkKey& key, TMarkOptions& options)
{
    options.key = key.mode == TKeyMode::None ? TKeyChoice::None : TKeyChoice::Colour;
    options.keyColour = key.colour & RGB_MASK;
    options.softKey = key.mode == TKeyMode::Soft;
}
} // namespace

void TMainWindow::BuildPresetsMenu()
{
    PresetsMenu = CommandMenu->addMenu(QStringLiteral("Presets"));
    PresetsMenu->setObjectName(QStringLiteral("PresetsMenu"));
    const auto item = [this](const QString& caption, void (TMainWindow::*handler)()) {
        QAction* action = PresetsMenu->addAction(caption);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunUnlessBusy([this, handler] { (this->*handler)(); }); });
        return action;
    };
    SaveCurrentAsPresetItem = item(QStringLiteral("Save current as..."), &TMainWindow::SaveCurrentAsPreset);
    PresetsMenu->addSeparator();
    PresetsMenu->addSeparator();
    DeletePresetItem = item(QStringLiteral("Delete..."), &TMainWindow::DeletePreset);
    connect(PresetsMenu, &QMenu::aboutToShow, this, [this] { dispatch_.Run([this] { ListPresetsInMenu(); }); });
    ListPresetsInMenu();
}

void TMainWindow::ListPresetsInMenu()
{
    for (QAction* action : PresetsMenu->actions())
        if (action->objectName() == kPresetItemName)
            delete action;
    // Between the two separators, in the order of their names.
    QAction* before = DeletePresetItem;
    for (QAction* action : PresetsMenu->actions())
        if (action->isSeparator())
            before = action;
    for (const QString& name : PresetNames()) {
        auto* action = new QAction(name, PresetsMenu);
        action->setObjectName(kPresetItemName);
        connect(action, &QAction::triggered, this, [this, name] { RunUnlessBusy([this, name] { LoadPreset(name); }); });
        PresetsMenu->insertAction(before, action);
    }
    DeletePresetItem->setEnabled(!SavedPresetNames().isEmpty());
}

TMarkOptions TMainWindow::CurrentAsPresetOptions() const
{
    const std::optional<TMarkSeen> onPicture = MarkOnPicture();
    if (!markWindow_ || !onPicture)
        throw EPictureError(QStringLiteral("The mark does not lie over the picture: place it where a preset "
                                           "should put it."));
    const TBitmap& picture = View->Picture().Bitmap();
    const TPlacement placement = PlacementOfMark(onPicture->mark, QSize(picture.Width(), picture.Height()));
    const TMarkSettings mark = markWindow_->MarkForComposing();
    TMarkOptions options;
    if (IsTextMark(mark))
        options.textMark.text = mark.text;
    else
        options.mark = markWindow_->MarkFile();
    options.textMark.degrees = mark.degrees;
    options.textMark.tiling = mark.tiling;
    options.anchor = placement.anchor;
    options.marginPercent = placement.marginX * 100;
    options.marginDownPercent = placement.marginY * 100;
    options.sizePercent = placement.width * 100;
    options.opacity = mark.opacity;
    TakeKey(mark.key, options);
    options.publish = publishSettings_;
    // A folder without a full path stays one: below each original's folder.
    options.folderBelowInput = !publishSettings_.folder.isEmpty() && QDir::isRelativePath(publishSettings_.folder);
    return options;
}

void TMainWindow::SaveCurrentAsPreset()
{
    TMarkOptions options = CurrentAsPresetOptions();
    bool asked = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Save current as"),
                                               QStringLiteral("Name of the preset:"), QLineEdit::Normal,
                                               LoadedPreset(), &asked)
                             .trimmed();
    if (!asked)
        return;
    if (const QString error = PresetNameError(name); !error.isEmpty())
        throw EPictureError(error);
    if (PresetExists(name) && !AskToReplacePreset(this, name))
        return;
    // A mark that is no file of its own (pasted, or the built-in one) is
    // kept beside the preset.
    if (options.mark.isEmpty() && options.textMark.text.text.isEmpty()) {
        const QString picture = PresetMarkPictureName(name);
        MakeCopiesFolder(QFileInfo(picture).path());
        TBitmap source;
        source.SetImageKeepingAlpha(markWindow_->MarkForComposing().source);
        SaveAsPng(source, picture);
        options.mark = picture;
    }
    ::SavePreset(name, options);
    loadedPreset_ = TLoadedPreset{name, options};
    SayWhatHappened(QStringLiteral("Saved the preset \"%1\"").arg(name));
}

void TMainWindow::LoadPreset(const QString& name)
{
    if (!markWindow_)
        return;
    // Everything is read and checked before anything changes: a preset that
    // cannot be used leaves both windows as they were.
    TMarkOptions options = ::LoadPreset(name, TMarkOptions{});
    if (options.defaultMark) {
        options.mark = markWindow_->DefaultMarkFile();
        options.defaultMark = false;
        if (options.mark.isEmpty())
            throw EPictureError(QStringLiteral("The preset \"%1\" takes the default mark, and there is none yet: "
                                               "keep one with \"Save as default\" in the mark's menu.")
                                    .arg(name));
    }
    std::unique_ptr<TBitmap> picture;
    bool pictureHasAlpha = false;
    if (!options.mark.isEmpty()) {
        try {
            picture = LoadBitmapKeepingAlpha(options.mark);
            pictureHasAlpha = FileHasAlphaChannel(options.mark);
        } catch (const EPictureError& e) {
            throw EPictureError(
                QStringLiteral("The mark %1 of the preset \"%2\" cannot be read: %3").arg(options.mark, name, e.Message()));
        }
    }

    if (picture) {
        picture.reset();
        markWindow_->LoadMark(options.mark);
    } else if (!options.textMark.text.text.isEmpty()) {
        markWindow_->SetTextMark(options.textMark.text);
    }
    // "auto" keys the mark by its colour unless its file has its own alpha,
    // as the command line does.
    markWindow_->SetLooks(options.key == TKeyChoice::Colour || (options.key == TKeyChoice::Auto && !pictureHasAlpha),
                          options.softKey, options.opacity);
    markWindow_->SetDegrees(options.textMark.degrees);
    markWindow_->SetTiling(options.textMark.tiling);
    if (!MarkShown())
        ShowOrHideMark();
    const TPlacement placement =
        options.marginDownPercent
            ? TPlacement{options.anchor, options.marginPercent / 100, *options.marginDownPercent / 100,
                         options.sizePercent / 100}
            : PlacementAt(options.anchor, options.marginPercent / 100, options.sizePercent / 100);
    PlaceMarkOnPicture(placement);
    SetPublishSettings(options.publish);
    loadedPreset_ = TLoadedPreset{name, options};
    // The key "auto" stands for the one the window found for the mark.
    if (options.key == TKeyChoice::Auto)
        TakeKey(markWindow_->MarkForComposing().key, loadedPreset_->options);
    SayWhatHappened(QStringLiteral("Loaded the preset \"%1\"").arg(name));
}

void TMainWindow::DeletePreset()
{
    const QStringList names = SavedPresetNames();
    if (names.isEmpty())
        return;
    bool chosen = false;
    const QString name = QInputDialog::getItem(this, QStringLiteral("Delete preset"), QStringLiteral("Preset:"), names,
                                               0, false, &chosen);
    if (!chosen || name.isEmpty())
        return;
    const QString question = IsBuiltInPreset(name)
                                 ? QStringLiteral("Delete the preset \"%1\"?\nThe one that comes with the program "
                                                  "takes its place again.")
                                       .arg(name)
                                 : QStringLiteral("Delete the preset \"%1\"?").arg(name);
    if (QMessageBox::question(this, QApplication::applicationName(), question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    ::DeletePreset(name);
    if (loadedPreset_ && loadedPreset_->name == name)
        loadedPreset_.reset();
    SayWhatHappened(QStringLiteral("Deleted the preset \"%1\"").arg(name));
}

QString TMainWindow::BatchCommandLine(const TMarkJob& job) const
{
    if (loadedPreset_) {
        try {
            if (QString line = PresetCommandLine(loadedPreset_->name, loadedPreset_->options, CurrentAsPresetOptions());
                !line.isEmpty())
                return line;
        } catch (const EPictureError&) {
            // The mark left the picture meanwhile: the options say it all.
        }
    }
    return QStringLiteral("quillopix %1 %2%3%4 FILES")
        .arg(MarkOptions(job.mark, markWindow_->MarkFile()),
             PlacementOptions(job.placement, job.mark.opacity, KeyOption(job.mark.key)),
             TurnAndTileOptions(job.mark.degrees, job.mark.tiling), PublishOptions(job.publish));
}
