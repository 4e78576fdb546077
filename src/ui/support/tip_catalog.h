#pragma once

#include <QtGlobal>

#include <array>
#include <string_view>

namespace quorvel {

// One voluntary tip of the support dialog. Nothing is unlocked by it.
struct Tip {
    std::string_view id;
    std::string_view name;
    std::string_view blurb;
    std::string_view price;       // fixed price shown when tips are paid through a payment link
    std::string_view productId;   // the App Store product of the phone builds
    std::string_view paymentLink; // the Stripe payment page opened in the browser
};

// The tips, in the order the dialog lists them. The payment links and product identifiers are
// compiled in here and nowhere else. Names and blurbs are English; the list model translates them.
inline constexpr std::array<Tip, 3> kTips = {{
    {"coffee", QT_TRANSLATE_NOOP("Tips", "A coffee"), QT_TRANSLATE_NOOP("Tips", "A small thank you"), "£3",
     "com.mossdeck.app.tip.coffee", "https://buy.stripe.com/7sI5mE0Qb3Nq8hW4gg"},
    {"pint", QT_TRANSLATE_NOOP("Tips", "A pint"),
     QT_TRANSLATE_NOOP("Tips", "For a board that saved your week"), "£5", "com.mossdeck.app.tip.pint",
     "https://buy.stripe.com/9AQ02k7ez1Fi9m0aEF"},
    {"round", QT_TRANSLATE_NOOP("Tips", "A round"),
     QT_TRANSLATE_NOOP("Tips", "If Quorvel is part of your day"), "£10", "com.mossdeck.app.tip.round",
     "https://buy.stripe.com/eVa9CUaqL1Fi1Tu3cd"},
}};

} // namespace quorvel
