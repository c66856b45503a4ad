# (version tests)
