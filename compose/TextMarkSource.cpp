/*
 * Builds text marks whose source image is the text drawn at kTextSourceLineHeight, and draws that
 * source again for each picture when the text holds fields.
 */
#include "TextMarkSource.h"

#include "picture/model/Error.h"

TMarkSettings TextMarkSettings(const TTextMark& text, int opacity)
{
    TMarkSettings mark;
    mark.text = text;
    mark.opacity = opacity;
    mark.source = TextPicture(text, kTextSourceLineHeight);
    return mark;
}

TMarkSettings MarkForPicture(const TMarkSettings& mark, const TPictureFields& fields)
{
    // A mark without fields is returned as it is, so its source, drawn once, serves every picture.
    if (!IsTextMark(mark) || !HasFields(mark.text.text))
        return mark;
    TMarkSettings filled = mark;
    filled.text.text = FilledText(mark.text.text, fields);
    filled.source = TextPicture(filled.text, kTextSourceLineHeight);
    // A text such as "{camera}" alone, on a photo with no camera, fills to nothing and has nothing
    // to lay.
    if (filled.text.text.trimmed().isEmpty() || filled.source.isNull())
        throw EPictureError(QStringLiteral("The text mark is empty for this picture: it has none of the fields "
                                           "that the text names."));
    return filled;
}
