"""(art in progress)"""
