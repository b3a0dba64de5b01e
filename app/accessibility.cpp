/*
 * Names group boxes for assistive software by their own title and reports their check state.
 * install() registers one factory with Qt; it makes a GroupBoxInterface for a QGroupBox and
 * returns null for anything else, which leaves that object to Qt.
 */
#include "app/accessibility.h"

#include <QAccessibleWidget>
#include <QGroupBox>

namespace Accessibility {
namespace {

class GroupBoxInterface : public QAccessibleWidget
{
public:
    explicit GroupBoxInterface(QGroupBox *box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const QGroupBox *>(widget());
        if (t == QAccessible::Name && box->accessibleName().isEmpty())
            return QString(box->title()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        const auto *box = static_cast<const QGroupBox *>(widget());
        st.checkable = box->isCheckable();
        st.checked = box->isCheckable() && box->isChecked();
        return st;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with each class name up the object's inheritance chain, so a subclass of QGroupBox
    // can be matched here too.
    if (className == QLatin1String("QGroupBox") && object && object->isWidgetType())
        return new GroupBoxInterface(static_cast<QGroupBox *>(object));
    return nullptr;
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace Accessibility
