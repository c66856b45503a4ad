[Settings]
Templates=Templates
