// "Text mark...": the dialog's live preview follows its fields, and the
// window takes the text as its mark, shown as drawn and handed to the
// applies as a text to draw at their size; a picture loaded after it is a
// picture mark again.
#include "MarkTestSupport.h"
#include "common/TestSupport.h"
#include "compose/TextMarkSource.h"
#include "mark/TextMarkDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
[[nodiscard]] QSize PreviewSize(const TTextMarkDialog& dialog)
{
    return dialog.Preview->pixmap().size();
}
} // namespace

class TextMarkWindow : public MarkWindowFixture, public testing::Test {
protected:
    void SetUp() override { Create(); }
};

TEST_F(TextMarkWindow, DialogPreviewFollowsTheTextAndItsOutline)
{
    TTextMarkDialog dialog(&Window());
    EXPECT_TRUE(dialog.Preview->pixmap().isNull()) << "no text, nothing to show";
    dialog.TextEdit->setPlainText(QStringLiteral("Proof"));
    const QSize one = PreviewSize(dialog);
    ASSERT_FALSE(one.isEmpty());
    dialog.TextEdit->setPlainText(QStringLiteral("Proof\nsecond line"));
    const QSize two = PreviewSize(dialog);
    EXPECT_GT(two.height(), one.height() * 3 / 2) << "a second line shows";
    dialog.OutlineBox->setChecked(true);
    EXPECT_GT(PreviewSize(dialog).width(), two.width()) << "the outline adds its width";

    TTextMark text = dialog.Text();
    EXPECT_EQ(text.text, QStringLiteral("Proof\nsecond line"));
    EXPECT_GT(text.outline.width, 0);
    text.alignment = TTextAlignment::Right;
    text.shadow.shown = true;
    dialog.SetText(text);
    EXPECT_EQ(dialog.Text(), text) << "what the window had comes back unchanged";
}

TEST_F(TextMarkWindow, TakesTheTextAsItsMarkUntilAPictureIsLoaded)
{
    // The dialog, answered as a user answers it.
    QTimer::singleShot(0, [] {
        WaitUntil([] { return qobject_cast<TTextMarkDialog*>(QApplication::activeModalWidget()) != nullptr; });
        auto* dialog = qobject_cast<TTextMarkDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->TextEdit->setPlainText(QStringLiteral("© {artist}"));
        dialog->accept();
    });
    Window().TextMarkItem->trigger();
    ASSERT_EQ(Window().TextMarkShown().text, QStringLiteral("© {artist}"));
    const TMarkSettings mark = Window().MarkForComposing();
    EXPECT_EQ(mark.text.text, QStringLiteral("© {artist}")) << "the applies draw the text themselves";
    EXPECT_EQ(mark.key.mode, TKeyMode::None) << "a text has its own alpha";
    // The window shows the text as drawn: its source is the text's drawing.
    const QImage drawn = TextPicture(mark.text, kTextSourceLineHeight);
    EXPECT_EQ(Image().SourceBitmap().Width(), drawn.width());
    EXPECT_EQ(Image().SourceBitmap().Height(), drawn.height());

    Window().LoadMark(WritePicture(QStringLiteral("logo.png"), 120, 60));
    EXPECT_TRUE(Window().TextMarkShown().text.isEmpty());
    EXPECT_TRUE(Window().MarkForComposing().text.text.isEmpty()) << "a picture mark again";
}
