// The main window's behaviour: written next.
