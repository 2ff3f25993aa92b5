"""The IP button window with real input: nothing is chosen at first, and the arrow keys choose
the option they move the focus to (Down the second, which writes its code; Up from the first
comes round to the fifth, past the options outside the client area); an option held down by
the mouse shows its disc in the face colour until it is let go."""

from harness import Failure, close, wait_for

TITLE = "IP кнопки для вашего сайта"
CLIENT = (240, 339)
TO_IP_BUTTONS = (212, 172)  # the main window's ww8, 3000, 2400, 375, 375 twips
HTML_BOX = (120, 268)  # Text1, 120, 3600, 3375, 855 twips

BLACK, WHITE, FACE = (0, 0, 0), (255, 255, 255), (212, 208, 200)


def disc_centre(k):
    """A client point in the middle of option k's disc (its 17 x 17 box at 8, 32 + 40 (k - 1)),
    inside the dot of a chosen one."""
    return 8 + 7, 32 + 40 * (k - 1) + 9


class IpButtons:
    def __init__(self, scenario):
        self.scenario = scenario
        self.x = scenario.x
        self.window = None

    def at(self, point):
        return self.scenario.at(self.window, point, CLIENT[1])

    def disc(self, k):
        self.scenario.program.alive()
        return self.x.capture().pixel(*self.at(disc_centre(k)))

    def expect_disc(self, k, colour, after, what):
        seen = [None]

        def shown():
            seen[0] = self.disc(k)
            return close(seen[0], colour, 8)

        try:
            wait_for(f"option {k} {what}", shown, 3, interval=0.1)
        except Failure:
            raise Failure(f"after {after} option {k} is not {what}: its disc shows {seen[0]}, expected {colour}")

    def expect_code(self, k, after):
        """The HTML box holds the link code of IP button k (a click into it selects it all)."""
        got = self.scenario.copy_text(self.window, HTML_BOX, CLIENT[1])
        if f"image.php?type={k}&" not in got:
            raise Failure(f"after {after} the HTML box holds {got!r}, not the code of IP button {k}")

    def key(self, *keys):
        self.x.focus(self.window)
        self.x.key(*keys)


def arrow_keys_and_held_option(scenario):
    x = scenario.x
    ip = IpButtons(scenario)
    x.focus(scenario.main)
    x.click(*scenario.main_at(TO_IP_BUTTONS))
    ip.window = scenario.window_named(TITLE)
    x.focus(ip.window)
    for k in range(1, 6):
        ip.expect_disc(k, WHITE, "the window opened", "empty")
    scenario.shot("ip-buttons")

    # The focus is on the first option, which is not chosen: Down chooses the second.
    ip.key("Down")
    ip.expect_disc(2, BLACK, "Down", "chosen")
    ip.expect_disc(1, WHITE, "Down", "empty")
    scenario.shot("ip-buttons-down")
    ip.expect_code(2, "Down")

    # From the first, Up comes round to the last one the user can see.
    x.click(*ip.at(disc_centre(1)))
    ip.key("Up")
    ip.expect_disc(5, BLACK, "a click on the first option and Up", "chosen")
    ip.expect_code(5, "Up from the first option")

    # Held down by the mouse, the disc takes the face colour; let go, the option is chosen.
    x.move(*ip.at(disc_centre(4)))
    x.run("xdotool", "mousedown", "1")
    try:
        ip.expect_disc(4, FACE, "a press on the fourth option", "held down in the face colour")
        scenario.shot("ip-buttons-held")
    finally:
        x.run("xdotool", "mouseup", "1")
    ip.expect_disc(4, BLACK, "the press on the fourth option was let go", "chosen")
    x.focus(scenario.main)
