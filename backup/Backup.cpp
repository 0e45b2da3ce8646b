namespace backup {}
