#include "settings/KXMessages.h"

namespace kx {

namespace {
TKXMessages &Current()
{
    static TKXMessages messages;
    return messages;
}
} // namespace

const TKXMessages &Msgs() { return Current(); }

void SetMsgs(const TKXMessages &Value) { Current() = Value; }

QString FillMsg(const QString &Msg, const QString &Name)
{
    // Not a printf format: a translation may hold any "%" sequence, and a name may hold
    // "%s" itself, which must not be filled in turn.
    const qsizetype at = Msg.indexOf(QLatin1String("%s"));
    if (at < 0)
        return Msg;
    return Msg.left(at) + Name + Msg.mid(at + 2);
}

int ShowMsg(const QString &Msg, TKXMsgIcon DlgType, TKXMsgButtons Buttons, int HelpCtx)
{
    (void)HelpCtx;
    const TKXMessages &m = Msgs();
    const TKXButtonWords words{m.KXTbutok, m.KXTbutcancel, m.KXTBooleanTrue, m.KXTBooleanFalse};
    return Prompts().MessageWorded(Msg, QString(), Buttons, DlgType, words);
}

} // namespace kx
