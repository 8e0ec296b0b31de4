#pragma once

#include <QString>
#include <QStringView>

// Text from outside Brellix (a server's refusal, a player's name, a
// program's output) made safe for a terminal, the journal and the window:
// control characters (C0, DEL, C1) become visible escapes such as "\x1b",
// and the text is cut to maxLength characters, ending in "...", so no peer
// can move a terminal's cursor, retitle it or flood a log line.
QString printableText(QStringView text, qsizetype maxLength = 300);

// An address for the log without its user information:
// "imaps://user:secret@host/" gives "imaps://host/"; printable as above.
QString addressForLog(const QString& url);
