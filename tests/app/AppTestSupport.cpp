/*
 * Out-of-line helpers of ProgramFixtureBase that drive the real program: showing a picture with no
 * file behind it, setting a plain red mark, reading the title the X server holds, clicking through
 * the X server, and answering the publish dialog.
 */
#include "AppTestSupport.h"

#include "AppPictures.h"
#include "app/PublishDialog.h"
#include "common/XInput.h"
#include "mark/MarkWindow.h"

#include <QAction>
#include <QImage>

#include <QRegularExpression>
#include <QWidget>

void ProgramFixtureBase::ShowActive() { ::ShowActive(MainWindow()); }

void ProgramFixtureBase::ShowInView(const QImage& image)
{
    TBitmap picture;
    picture.SetImage(image);
    MainWindow().View->Picture().SetGraphic(&picture);
}

void ProgramFixtureBase::UseRedBlockMark(QSize size)
{
    QImage block(size, QImage::Format_RGB32);
    block.fill(qRgb(255, 0, 0));
    TBitmap red;
    red.SetImage(block);
    TMarkWindow& mark = program->MarkWindow();
    mark.SetMarkBitmap(red);
    mark.TransparencyItem->trigger();
    mark.AlphaBlendItem->trigger();
}

QString ProgramFixtureBase::XWindowTitle()
{
    const QString out = XProperty(MainWindow(), QStringLiteral("_NET_WM_NAME"));
    // The title is taken from between the quotes after "= "; the match is greedy, so quotes inside
    // the title are kept. Output with no such part is returned whole.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"")).match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

void ProgramFixtureBase::RealClick(QWidget* widget, QPoint at, int xButton)
{
    XClick(widget->mapToGlobal(at), xButton);
}

void ProgramFixtureBase::ChoosePublishSettings(const std::function<void(TPublishDialog*)>& fill, bool accept)
{
    // The answer is armed before the action is triggered, because the dialog runs its own modal
    // loop and triggering first would block until it closed.
    AnswerNextDialog<TPublishDialog>([fill, accept](TPublishDialog* dialog) {
        fill(dialog);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    MainWindow().PublishSettingsItem->trigger();
}
