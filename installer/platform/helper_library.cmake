# (filled in with its sources)
