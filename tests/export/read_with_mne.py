"""Reads an EDF+ file with MNE-Python and prints what it found, one item a
line, tab-separated, for the export tests to compare with what they wrote:

    sfreq <Hz>
    channels <name>|<name>|...
    n_times <samples per channel>
    meas_date <yyyy-mm-dd hh:mm:ss>
    digital <channel index> <sample as volts x 256 / VoltRange, rounded> ...
    annotation <onset seconds> <description>
"""

import sys

import mne

path, volt_range = sys.argv[1], float(sys.argv[2])
raw = mne.io.read_raw_edf(path, preload=True, verbose="error")
print("sfreq\t%r" % raw.info["sfreq"])
print("channels\t%s" % "|".join(raw.ch_names))
print("n_times\t%d" % raw.n_times)
print("meas_date\t%s" % raw.info["meas_date"].strftime("%Y-%m-%d %H:%M:%S"))
data = raw.get_data()
for index, channel in enumerate(data):
    values = (channel * 256.0 / volt_range).round().astype(int)
    print("digital\t%d\t%s" % (index, " ".join(str(v) for v in values)))
for onset, description in zip(raw.annotations.onset, raw.annotations.description):
    print("annotation\t%r\t%s" % (float(onset), description))
