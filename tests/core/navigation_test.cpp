// Showing a window by its class name: a window the finder knows is shown (with the
// modality asked for) and announced; a name it does not know is refused and nothing is shown.
#include "core/navigation.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

using namespace zvk;

namespace {

struct Shown
{
    QObject *window;
    Navigation::Modality modality;
};

} // namespace

TEST(Navigation, ShowsAKnownWindowAndRefusesOthers)
{
    QObject editor, chooser;
    std::map<QString, QObject *> windows{{"TForm5", &editor}, {"TForm37", &chooser}, {"TForm17", nullptr}};
    std::vector<Shown> shown;
    Navigation nav;
    nav.setFinder([&](const QString &name) -> QObject * {
        const auto it = windows.find(name);
        return it == windows.end() ? nullptr : it->second;
    });
    nav.setShower([&](QObject *w, Navigation::Modality m) { shown.push_back({w, m}); });
    QStringList announced;
    QObject::connect(&nav, &Navigation::shown, [&](const QString &name) { announced << name; });

    EXPECT_TRUE(nav.show("TForm5"));
    EXPECT_TRUE(nav.show("TForm37", Navigation::Modality::Application));
    EXPECT_FALSE(nav.show("TForm17")); // registered but not created
    EXPECT_FALSE(nav.show("TForm99")); // nobody has it
    EXPECT_FALSE(nav.show(QString()));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].window, &editor);
    EXPECT_EQ(shown[0].modality, Navigation::Modality::None);
    EXPECT_EQ(shown[1].window, &chooser);
    EXPECT_EQ(shown[1].modality, Navigation::Modality::Application);
    EXPECT_EQ(announced, (QStringList{"TForm5", "TForm37"}));
}

TEST(Navigation, WithoutFinderOrShowerNothingIsShown)
{
    QObject w;
    Navigation noFinder;
    noFinder.setShower([](QObject *, Navigation::Modality) { ADD_FAILURE() << "shown without a finder"; });
    EXPECT_FALSE(noFinder.show("TForm5"));

    Navigation noShower;
    noShower.setFinder([&](const QString &) { return &w; });
    EXPECT_EQ(noShower.find("TForm5"), &w);
    EXPECT_FALSE(noShower.show("TForm5"));
}
