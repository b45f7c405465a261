// A connection of its own for each screen reader to ask the program on.
//
// A screen reader asks a program back about every event it hears: name,
// role, states, parent, some fifty questions an event. On the
// accessibility bus each question and each answer passes through the bus
// daemon, and the screen reader speaks only once it has asked about every
// event before the focus moved. AT-SPI lets a program offer a bus of its
// own, which GTK's bridge does and Qt's does not: here the program offers
// one, and answers on it just what Qt's bridge answers on the
// accessibility bus, but for one answer the bridge gets wrong before Qt
// 6.8: a control's place in its window, which a magnifier follows. Nothing
// of it exists while no screen reader listens.
#pragma once

class QObject;

namespace accessibility {

// Offers the connection whenever Qt's bridge comes up on the accessibility
// bus, for as long as the object returned lives; once is enough, after the
// application object exists. CONTINENTS_RIVERS_NO_APPLICATION_BUS set in
// the environment turns it off: Qt's bridge then answers alone.
QObject *offerApplicationBus(QObject *parent);

} // namespace accessibility
