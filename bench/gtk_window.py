"""The GTK 3 window the speech benchmark holds the program against: the same
controls, as a GTK program makes them with no accessibility work of its own.
Six radio buttons in a frame, a tree view of the eighty rivers and a
read-only text view; choosing a continent writes its report and selects its
last river, choosing a river selects its continent and writes the same
report. The rivers and reports come from the tests' hand-written oracle.

    gtk_window.py TITLE
The window starts with no continent chosen and the focus on the first one.
"""
import os
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from oracle import CONTINENTS, RIVERS, STATEMENT, report_lines  # noqa: E402


def river_table():
    """The list's rows in the list's order, each with its continent: the
    statement names them in that order, the Ural once for each continent,
    Asia's first."""
    names = [name.strip() for line in STATEMENT[4:9] for name in line.split(",") if name.strip()]
    owners = {}
    for continent, rivers in RIVERS.items():
        for river in rivers:
            owners.setdefault(river.strip(), []).append(continent)
    seen = {}
    table = []
    for name in names:
        table.append((name, owners[name][seen.get(name, 0)]))
        seen[name] = seen.get(name, 0) + 1
    return table


class Window(Gtk.Window):
    def __init__(self, title):
        super().__init__(title=title)
        self.set_default_size(620, 440)
        self.rivers = river_table()
        self.echo = False

        grid = Gtk.Grid(column_spacing=8, row_spacing=8, margin=8)
        self.add(grid)

        self.report = Gtk.TextView(editable=False, cursor_visible=True, wrap_mode=Gtk.WrapMode.WORD)
        self.report.get_buffer().set_text("\n".join(STATEMENT))
        scrolled = Gtk.ScrolledWindow(hexpand=True, vexpand=True)
        scrolled.add(self.report)
        grid.attach(scrolled, 0, 0, 2, 1)

        frame = Gtk.Frame(label="Континенти")
        column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        frame.add(column)
        # A GTK group always has one button active: a hidden one stands for
        # "none chosen yet".
        self.nothing = Gtk.RadioButton()
        self.buttons = []
        for code, name in enumerate(CONTINENTS):
            button = Gtk.RadioButton.new_with_label_from_widget(self.nothing, name)
            button.connect("toggled", self.continent_toggled, code)
            column.pack_start(button, False, False, 0)
            self.buttons.append(button)
        grid.attach(frame, 0, 1, 1, 1)

        self.store = Gtk.ListStore(str)
        for name, _ in self.rivers:
            self.store.append([name])
        self.list = Gtk.TreeView(model=self.store, headers_visible=False)
        self.list.append_column(Gtk.TreeViewColumn("Реки", Gtk.CellRendererText(), text=0))
        self.list.get_selection().set_mode(Gtk.SelectionMode.SINGLE)
        self.list.get_selection().connect("changed", self.river_changed)
        rivers = Gtk.ScrolledWindow(min_content_height=200, min_content_width=220)
        rivers.add(self.list)
        grid.attach(rivers, 1, 1, 1, 1)
        self.show_all()
        self.buttons[0].grab_focus()

    def show_report(self, continent):
        self.report.get_buffer().set_text("\n".join(report_lines(continent)))

    def continent_toggled(self, button, code):
        if self.echo or not button.get_active():
            return
        continent = CONTINENTS[code]
        self.show_report(continent)
        last = max(row for row, (_, owner) in enumerate(self.rivers) if owner == continent)
        self.echo = True
        self.list.set_cursor(Gtk.TreePath(last), None, False)
        self.echo = False

    def river_changed(self, selection):
        if self.echo:
            return
        _, chosen = selection.get_selected()
        if chosen is None:
            return
        continent = self.rivers[self.store.get_path(chosen)[0]][1]
        self.show_report(continent)
        self.echo = True
        self.buttons[CONTINENTS.index(continent)].set_active(True)
        self.echo = False


def main():
    GLib.set_prgname("rivers-gtk")
    window = Window(sys.argv[1] if len(sys.argv) > 1 else "GTK")
    window.connect("destroy", Gtk.main_quit)
    Gtk.main()


if __name__ == "__main__":
    main()
