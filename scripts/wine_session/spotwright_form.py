"""Where the tests find things, as wintool paths: Spotwright's window and the SSTV stand-in's
"Log" group; and the settings file that ticks both spot destinations."""

MAIN = "TfrmMain"
PANEL = MAIN + "/TRzPanel:RzPanel1"
CALLSIGN = PANEL + "/Edit#3"  # edCallsign, the panel's third edit
# The form's controls are created in table order; the "..." button is the last.
LAST_CONTROL = PANEL + "/BUTTON:..."
LB_SPOTS = 107  # the "Spots:" counter's control id

# Inside the SSTV stand-in's TMmsstv window.
LOG_CALL = "TGroupBox:Log/TEdit#5"
LOG_FREQ = "TGroupBox:Log/TComboBox#1"


def spotting_settings(my_call, my_grid, report_host, dx_summit_host, web_host, *more_keys):
    """Spotwright.ini text: the operator's call and grid, both spot destinations ticked, any
    `more_keys` ("key=value") of the form's section, and the three "host:port" servers."""
    lines = ["[TfrmMain]", f"edMyCall_Text={my_call}", f"edMyGrid_Text={my_grid}",
             "cbPSKReporter_Checked=True", "cbDXSummit_Checked=True", *more_keys,
             "[Servers]", f"ReportHost={report_host}", f"DXSummitHost={dx_summit_host}",
             f"WebHost={web_host}", ""]
    return "\r\n".join(lines)
