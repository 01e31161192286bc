#pragma once
// A small tree of named items for the outline tests that need no model: each
// item stands for a model object of its name, and an item made again under a
// name is another item object for the same model object. It is also a data
// source of the platform outline.

#include "PlatformUI/OutlineView.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <vector>

namespace velloc::test {

struct OutlineTestItem {
    QString name;
    const void* model = nullptr; // none: an item without a model object
    std::vector<OutlineTestItem*> children;
};

class OutlineTestItems : public platform::OutlineViewDataSource {
public:
    // A new item object; "_" makes one without a model object.
    OutlineTestItem* make(const QString& name, OutlineTestItem* parent = nullptr)
    {
        OutlineTestItem& item = items_.emplace_back();
        item.name = name;
        if (name != QStringLiteral("_"))
            item.model = &models_[name];
        (parent ? parent->children : root_.children).push_back(&item);
        return &item;
    }
    // Items for the names, in order, with no parent; a trailing "'" makes a
    // new item object for the name's model object instead of reusing the
    // first one made.
    std::vector<platform::OutlineItem> list(const QString& names)
    {
        std::vector<platform::OutlineItem> out;
        for (QString name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool fresh = name.endsWith(QLatin1Char('\''));
            if (fresh)
                name.chop(1);
            auto found = first_.find(name);
            if (fresh || found == first_.end() || name == QStringLiteral("_")) {
                OutlineTestItem& item = items_.emplace_back();
                item.name = name;
                if (name != QStringLiteral("_"))
                    item.model = &models_[name];
                if (!fresh && name != QStringLiteral("_"))
                    first_[name] = &item;
                out.push_back(&item);
            } else {
                out.push_back(found->second);
            }
        }
        return out;
    }
    static const void* modelOf(platform::OutlineItem item) { return static_cast<OutlineTestItem*>(item)->model; }
    static QString nameOf(platform::OutlineItem item)
    {
        return item ? static_cast<OutlineTestItem*>(item)->name : QStringLiteral("(root)");
    }
    OutlineTestItem& root() { return root_; }

    int outlineViewNumberOfChildrenOfItem(platform::OutlineView*, platform::OutlineItem item) override
    {
        return int(children(item).size());
    }
    platform::OutlineItem outlineViewChildOfItem(platform::OutlineView*, int index, platform::OutlineItem item) override
    {
        return children(item).at(size_t(index));
    }
    bool outlineViewIsItemExpandable(platform::OutlineView*, platform::OutlineItem item) override
    {
        return !children(item).empty();
    }

    // The outline's rows as "name" lines, two spaces a level.
    static QString rows(const platform::OutlineView& view)
    {
        QStringList lines;
        for (int row = 0; row < view.numberOfRows(); ++row)
            lines << QString(view.levelForRow(row) * 2, QLatin1Char(' ')) + nameOf(view.itemAtRow(row));
        return lines.join(QLatin1Char('\n'));
    }

private:
    std::vector<OutlineTestItem*>& children(platform::OutlineItem item)
    {
        return item ? static_cast<OutlineTestItem*>(item)->children : root_.children;
    }

    std::deque<OutlineTestItem> items_;
    std::map<QString, char> models_;
    std::map<QString, OutlineTestItem*> first_;
    OutlineTestItem root_;
};

} // namespace velloc::test
